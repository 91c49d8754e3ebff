// The wizard's band catalogue: calculate.ini, the ticked bands and features as one text each, and
// the default values of a model entered by hand.
#include "CouplingWizardModel.h"
#include "stringhelpers.h"

namespace cplcatalogue {

namespace {

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The ticked rows' texts joined with ",".
std::string joinedTicks(const std::vector<CatalogueRow>& rows) {
  std::string text;
  bool any = false;
  for (const CatalogueRow& row : rows) {
    if (!row.ticked) continue;
    if (any) text += ",";
    text += row.text;
    any = true;
  }
  return text;
}

const char* const kDefault = "=20.0,20.0,20.0\n";

}  // namespace

}  // namespace cplcatalogue

bool CatalogueLine(std::string line, std::string& marker, std::string& entry) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const size_t comma = line.find(',');
  if (comma == std::string::npos) return false;
  marker = line.substr(0, comma);
  while (!marker.empty() && marker.back() == ' ') marker.pop_back();
  const size_t first = line.find_first_not_of(' ', comma + 1);
  entry = first == std::string::npos ? std::string() : line.substr(first);
  return true;
}

CatalogueBranch CatalogueBranchOf(int mode, const std::string& technology) {
  const size_t digits = technology.find("2000", 1);
  if (digits != std::string::npos || (cplcatalogue::startsWith(technology, "CDMA / LTE") && mode == 2) || mode == 3)
    return CatalogueBranch::Cdma;
  if ((cplcatalogue::startsWith(technology, "TETRA") && mode == 4) || mode == 5) return CatalogueBranch::Tetra;
  return CatalogueBranch::GsmWcdmaLte;
}

std::string WcdmaBandToolTip(const std::string& entry) {
  static const std::pair<const char*, const char*> kTips[] = {
      {"WCDMA BAND I", "UMTS 2100"},   {"WCDMA BAND II", "UMTS 1900"},  {"WCDMA BAND III", "UMTS 1800"},
      {"WCDMA BAND IV", "UMTS 1700"},  {"WCDMA BAND V", "UMTS 850"},    {"WCDMA BAND VI", "UMTS 800"},
      {"WCDMA BAND VII", "UMTS 2600"}, {"WCDMA BAND VIII", "UMTS 900"}, {"WCDMA BAND IX", "UMTS 1800"},
      {"WCDMA BAND X", "UMTS 1700"}};
  for (const auto& [band, tip] : kTips)
    if (entry == band) return tip;
  return std::string();
}

BandCatalogue ReadBandCatalogue(const std::string& text, int mode, const std::string& technology) {
  BandCatalogue catalogue;
  catalogue.loaded = true;
  catalogue.branch = CatalogueBranchOf(mode, technology);
  const bool withLte = cplcatalogue::startsWith(technology, "CDMA / LTE");
  const char* bandMarker = catalogue.branch == CatalogueBranch::Cdma    ? "#C"
                           : catalogue.branch == CatalogueBranch::Tetra ? "#T"
                                                                        : "#B";
  const char* featureMarker = catalogue.branch == CatalogueBranch::Cdma    ? "#E"
                              : catalogue.branch == CatalogueBranch::Tetra ? "#K"
                                                                           : "#F";
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string marker, entry;
    if (CatalogueLine(text.substr(start, end - start), marker, entry)) {
      if (marker == bandMarker || (catalogue.branch == CatalogueBranch::Cdma && withLte && marker == "#L"))
        catalogue.bands.push_back(
            {entry, catalogue.branch == CatalogueBranch::GsmWcdmaLte ? WcdmaBandToolTip(entry) : std::string()});
      else if (marker == featureMarker)
        catalogue.features.push_back({entry, std::string()});
    }
    start = end + 1;
  }
  return catalogue;
}

std::string CouplingWizardModel::Technology() const {
  return mode != 1 && technologyText ? technologyText() : std::string();
}

bool CouplingWizardModel::LoadBandLists(const std::string* catalogueText) {
  const std::string technology = Technology();
  if (!catalogueText) return false;
  const bool keepCdma = cdma;
  catalogue = ReadBandCatalogue(*catalogueText, mode, technology);
  if (catalogue.branch == CatalogueBranch::GsmWcdmaLte && !addValues) {
    nameText.clear();
    pictureText.clear();
  }
  if (presetCoupler == 8 && (catalogue.branch != CatalogueBranch::GsmWcdmaLte || addValues))
    ShowPositionControls(false);
  step = 0;
  cdma = catalogue.branch == CatalogueBranch::Cdma    ? true
         : catalogue.branch == CatalogueBranch::Tetra ? false
                                                      : keepCdma;
  return true;
}

void CouplingWizardModel::ClickBand(int row, bool ticked) {
  if (row < 0 || static_cast<size_t>(row) >= catalogue.bands.size()) return;
  if ((mode == 2 || mode == 4) && cplcatalogue::startsWith(Technology(), "TETRA"))
    for (CatalogueRow& band : catalogue.bands) band.ticked = false;
  catalogue.bands[static_cast<size_t>(row)].ticked = ticked;
}

std::string CouplingWizardModel::GetSelectedBands() {
  const std::string technology = Technology();
  const std::string product = productName ? productName() : std::string();
  std::string text = cplcatalogue::joinedTicks(catalogue.bands);
  if (text.empty()) return std::string();
  text = AsciiUpper(RemoveBlanks(text));
  auto box = [this](const char* message) {
    if (errorBox) errorBox(message);
  };
  if ((product == "T650" || product == "T660") && text.find("WCDMA") != std::string::npos) {
    box("WCDMA Bands not supported by T660/T650!");
    return std::string();
  }
  if (cplcatalogue::startsWith(technology, "CDMA / LTE") && cplcatalogue::startsWith(text, "LTEBAND")) {
    box("LTE Bands are not supported alone in model Editor!");
    return "NOCDMABANDS";
  }
  return text;
}

std::string CouplingWizardModel::GetSelectedDataModes() const {
  return AsciiUpper(RemoveBlanks(cplcatalogue::joinedTicks(catalogue.features)));
}

std::string CouplingWizardModel::GetDefaultCouplingValues() const {
  bool evdo = false, cdmaFeature = false, agps = false;
  for (const CatalogueRow& row : catalogue.features) {
    if (!row.ticked) continue;
    const std::string text = RemoveBlanks(row.text);
    evdo = evdo || text == "EV-DO";
    cdmaFeature = cdmaFeature || text == "CDMA";
    agps = agps || text == "AGPS";
  }
  static const char* const kCdmaBands[] = {"US800", "USPCS", "KPCS", "NMT450", "AWS", "IMT2000"};
  static const std::pair<const char*, const char*> kTetraBands[] = {
      {"TETRA 300 MHz", "300"}, {"TETRA 400 MHz", "400"}, {"TETRA 800 MHz", "800"}, {"TETRA 900 MHz", "900"}};
  auto pair = [](const std::string& prefix, const std::string& band) {
    return prefix + "RX" + band + cplcatalogue::kDefault + prefix + "TX" + band + cplcatalogue::kDefault;
  };
  auto cdmaPairs = [&](const std::string& prefix) {
    std::string text;
    for (const CatalogueRow& row : catalogue.bands)
      if (row.ticked)
        for (const char* band : kCdmaBands)
          if (row.text == band) text += pair(prefix, band);
    return text;
  };
  std::string text;
  if (cdmaFeature) text += cdmaPairs("");
  if (evdo) {
    text += cdmaPairs("EVDO");
  } else {
    for (const CatalogueRow& row : catalogue.bands)
      if (row.ticked)
        for (const auto& [name, band] : kTetraBands)
          if (row.text == name) text += pair("", band);
  }
  if (agps) text += "AGPS=20.0\n";
  return text;
}

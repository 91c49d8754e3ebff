// The answers built from the GPS scenario: assistance elements from the assistance generators and
// the stack's own Provide Location Response from the position solver.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "assistgen.h"
#include "generatorprotocol.h"
#include "pdstack.h"

namespace pdstack {

namespace {

// The format must hold exactly one conversion for a double. Text beyond 159 characters is cut off,
// not written past the buffer.
std::string assistFormat(const char* fmt, double value) {
  char text[160];
  std::snprintf(text, sizeof text, fmt, value);
  return text;
}

// The element of one generated part: header, size as generated, the part's bits.
std::string element(const std::string& respType, int size, const std::string& bits) {
  // The header is 16 bits: four zeros, the four-bit type and the size in eight bits. The encoder
  // in codec.cpp relies on this when it looks for the type at bit 4 and the contents from bit 16.
  return "0000" + respType + intToBits(size, 8) + bits;
}

// Request fields are texts, and whatever is not exactly "1", an empty text included, counts as not
// set.
int flag(const std::string& bit) { return bit == "1" ? 1 : 0; }

// A generator of the assistance server, created by its class name.
template <class I>
com::Ptr<I> createGenerator(PdStack& stack, const char* className, const char* failureText) {
  const assistgen::GeneratorIdentity* identity = assistgen::findGenerator(className);
  com::Ptr<I> generator;
  // The order of the tests matters: the class identifier is read only once the identity is known
  // to exist, and the pointer is tested last because a call can succeed without giving an object.
  if (identity == nullptr ||
      com::FAILED(com::CoCreateInstance(identity->clsid, nullptr, com::CLSCTX_ALL, I::iid, generator.putVoid())) ||
      !generator) {
    stack.Log(failureText);
    throw stack.error(78);
  }
  return generator;
}

// Runs one encoder's generator calls; a failure surfaces as the generator's own error code when it
// has one, otherwise as it was.
template <class I, class F>
std::vector<std::string> runGenerator(PdStack& stack, const char* className, const char* failureText, F&& body) {
  // Created before the try block, because createGenerator has already logged its own failure and
  // there is no generator yet to ask for an error code.
  com::Ptr<I> generator = createGenerator<I>(stack, className, failureText);
  try {
    return body(*generator.get());
  } catch (const IS801_Exception&) {
    // Errors that already carry a code, such as 76 for a negative time or the too-many-parts code
    // from allParts, pass unchanged and without a second log line.
    throw;
  } catch (...) {
    stack.Log(failureText);
    int code = 0;
    // For IBaseAlmanac the call is not even compiled, so code stays 0 and the failure goes on as
    // it was caught.
    if constexpr (!std::is_same_v<I, assistgen::IBaseAlmanac>) generator->getLastError(&code);
    if (code != 0) throw stack.error(code);
    throw;
  }
}

template <class I>
std::string singlePart(I& generator, const std::string& respType) {
  // The part is asked for by number 1 here, while allParts counts its parts from 0.
  int size = 0;
  std::string bits;
  com::check(generator.getMsgSize(1, &size));
  com::check(generator.getMsgPart(1, &bits));
  return element(respType, size, bits);
}

// Every part of a multi-part message, at most maxParts (more would not fit the element's slots:
// refused with the generator's generation error).
template <class I>
std::vector<std::string> allParts(PdStack& stack, I& generator, const std::string& respType, int maxParts,
                                  int tooManyCode) {
  int n = 0;
  com::check(generator.getNumParts(&n));
  // Tested before the first part is fetched, so a message that is too long yields no elements at
  // all. With maxParts 6, six parts pass and seven are refused.
  if (n > maxParts) throw stack.error(tooManyCode);
  std::vector<std::string> parts;
  // Zero parts give an empty list, which the encoder takes as nothing to send.
  for (int i = 0; i < n; ++i) {
    int size = 0;
    std::string bits;
    com::check(generator.getMsgSize(i, &size));
    com::check(generator.getMsgPart(i, &bits));
    parts.push_back(element(respType, size, bits));
  }
  return parts;
}

class GeneratorAssistance : public AssistanceSource {
 public:
  // number is the response type number from sentResponseType, and budget is the assembler's room
  // for elements at the time of the call. Each text returned is a complete element with its
  // header.
  std::vector<std::string> encode(PdStack& stack, int number, const IS801_RxReqMsg& request, int budget) override {
    // The assistance kinds work on the base station's scenario folder; locationResponse builds its
    // own path from the mobile station's scenario name.
    const std::string folder = stack.scenarioFolder + stack.bsScenarioName + "\\";
    const double now = stack.BSTime();
    switch (number) {
      case 1:
        // Not run through runGenerator, because most failures here must become a Reject for the
        // phone and not an error of the session.
        return {locationResponse(stack, request)};
      case 3:
        return runGenerator<assistgen::IBaseAlmanac>(
            stack, "BaseAlmanac", "IS801_TxRespBSAlmanacMsg:: Unable to encode Base Station Almanac Message",
            [&](assistgen::IBaseAlmanac& g) {
              const auto& bs = stack.baseStations;
              // The roles follow the list order: the first base station is the reference, the next
              // two are pilots 1 and 2, and later ones are not passed on. With fewer stations the
              // matching setters are skipped.
              if (bs.size() > 0) com::check(g.setREF_PN(bs[0].pilotPn));
              if (bs.size() > 1) com::check(g.setPILOT_PN_1(bs[1].pilotPn));
              if (bs.size() > 2) com::check(g.setPILOT_PN_2(bs[2].pilotPn));
              com::check(g.Generate());
              int parts = 0;
              com::check(g.getNumParts(&parts));
              return std::vector<std::string>{singlePart(g, "0011")};
            });
      case 4:
        return runGenerator<assistgen::IAcquisition>(
            stack, "Acquisition", "IS801_TxRespAcquisitionMsg:: Unable to encode Acquisition Assistance Message",
            [&](assistgen::IAcquisition& g) {
              // A request of another class makes this reference cast throw, which runGenerator
              // handles like a failed generator call.
              const auto& req = dynamic_cast<const IS801_RxReqAcquisitionMsg&>(request);
              IS801_AcquisitionParams defaults;
              // defaults is declared outside the expression so that p still refers to a living
              // object when the setters below read it.
              const IS801_AcquisitionParams& p = stack.acquisitionParams ? *stack.acquisitionParams : defaults;
              const double time = now + stack.advanceTimeFactor + 3.28;
              stack.Log(assistFormat("start time  : %.6f\n", stack.startTime));
              stack.Log(assistFormat("Time of Applicability of Acquisition Assistance Message : %.6f\n",
                                     time - stack.startTime));
              // Refused before the generator is given any value. The log lines come first, so the
              // trace shows the time that led to error 76.
              if (time < 0) throw stack.error(76);
              // A part is included when either the phone asks for it or the parameters switch it
              // on: a request of 0 with a parameter of 1 gives 1. The parameters can add a part
              // but cannot take away one that was asked for.
              com::check(g.setDOPP_INCL(flag(req.getDOPP_REQ()) | p.DOPP_INCL));
              com::check(g.setADD_DOPP_INCL(flag(req.getADD_DOPP_REQ()) | p.ADD_DOPP_INCL));
              com::check(g.setCODE_PH_PAR_INCL(flag(req.getCODE_PH_PAR_REQ()) | p.CODE_PH_PAR_INCL));
              com::check(g.setREFERENCE_PN(bitsToInt(p.PILOT_PN)));
              com::check(g.setAZ_EL_INCL(flag(req.getAZ_EL_REQ()) | p.AZ_EL_INCL));
              com::check(g.setDOPPLER_WIN(p.DOPP_WIN));
              // Cuts toward zero: 2.9 is passed as 2.
              com::check(g.setCODE_PH_WIN(static_cast<int>(std::trunc(p.SV_CODE_PH_WIN))));
              com::check(g.setSCENARIO(folder));
              com::check(g.Generate(time));
              return std::vector<std::string>{singlePart(g, "0100")};
            });
      case 5:
        return runGenerator<assistgen::ISensitivity>(
            stack, "Sensitivity", "IS801_TxRespSensitivityMsg:: Unable to encode Sensitivity Assistance Message",
            [&](assistgen::ISensitivity& g) {
              const double time = now + stack.advanceTimeFactor + 6.28;
              stack.Log(assistFormat("Time of Applicability of Sensitivity Assistance Message : %.6f\n", time));
              if (time < 0) throw stack.error(76);
              com::check(g.continuePDDM(budget));
              com::check(g.setSCENARIO(folder));
              com::check(g.Generate(time));
              // At most six parts; a seventh raises error 97.
              return allParts(stack, g, "0101", 6, 97);
            });
      case 6:
      case 7: {
        // Both forms of location assistance share this case. They differ in the generator, the
        // element type and the reference location, which only the spherical one is given.
        const bool spherical = number == 6;
        const char* failure =
            spherical ? "IS801_TxRespGPSLocAssistSpherical:: Unable to encode GPS Location Assistance Message"
                      : "IS801_TxRespGPSLocAssistCartesian:: Unable to encode GPS Location Assistance Message";
        if (spherical) {
          return runGenerator<assistgen::ISphericalLocAssist>(
              stack, "SphericalLocAssist", failure, [&](assistgen::ISphericalLocAssist& g) {
                com::check(g.continuePDDM(budget));
                com::check(g.setSCENARIO(folder));
                com::check(g.setREF_LOC(stack.nominalLatitude, stack.nominalLongitude, stack.nominalHeight));
                for (const BaseStationEntry& b : stack.baseStations) com::check(g.setPILOT_PN(b.pilotPn));
                // Generated for the present time, without the advance that acquisition,
                // sensitivity and ephemeris assistance add.
                com::check(g.Generate(now));
                return std::vector<std::string>{singlePart(g, "0110")};
              });
        }
        return runGenerator<assistgen::ICartesianLocAssist>(stack, "CartesianLocAssist", failure,
                                                            [&](assistgen::ICartesianLocAssist& g) {
                                                              com::check(g.continuePDDM(budget));
                                                              com::check(g.setSCENARIO(folder));
                                                              for (const BaseStationEntry& b : stack.baseStations)
                                                                com::check(g.setPILOT_PN(b.pilotPn));
                                                              com::check(g.Generate(now));
                                                              return std::vector<std::string>{singlePart(g, "0111")};
                                                            });
      }
      case 8:
        return runGenerator<assistgen::IAlmanac>(
            stack, "Almanac", "IS801_TxRespGPSAlmanacMsg:: Unable to encode Almanac Assistance Message",
            [&](assistgen::IAlmanac& g) {
              com::check(g.continuePDDM(budget));
              com::check(g.setSCENARIO(folder));
              com::check(g.Generate());
              return allParts(stack, g, "1000", 5, 113);
            });
      case 9:
        return runGenerator<assistgen::IEphemeris>(
            stack, "Ephemeris", "IS801_TxRespGPSEphemerisMsg:: Unable to encode Ephemeris Message",
            [&](assistgen::IEphemeris& g) {
              const auto& req = dynamic_cast<const IS801_RxReqEphemerisMsg&>(request);
              com::check(g.setAB_PAR_INCL(flag(req.getAB_PAR_REQ())));
              com::check(g.continuePDDM(budget));
              com::check(g.setSCENARIO(folder));
              com::check(g.Generate(now + stack.advanceTimeFactor + 3.28));
              return allParts(stack, g, "1001", 4, 108);
            });
      case 12:
        return runGenerator<assistgen::ISVHealth>(
            stack, "SVHealth", "IS801_TxRespGPSSatHealthInfoMsg:: Unable to encode GPS Satellite Health Info Message",
            [&](assistgen::ISVHealth& g) {
              com::check(g.continuePDDM(budget));
              com::check(g.setSCENARIO(folder));
              com::check(g.Generate());
              return std::vector<std::string>{singlePart(g, "1100")};
            });
      default:
        // An empty list makes the encoder leave the element out. Numbers 0 and 2 do not come here
        // from it, as it builds the Reject and the BS capabilities itself.
        return {};
    }
  }

 private:
  // The stack's Provide Location Response, or a Reject of the request when it cannot be computed.
  std::string locationResponse(PdStack& stack, const IS801_RxReqMsg& request) {
    // A complete 24-bit element: type 0000 is the Reject, the size is one byte, and that byte
    // starts with 0001, the type of the refused Request Location Response.
    static const std::string reject =
        "0000"
        "0000"
        "00000001"
        "0001"
        "001"
        "0";
    const auto& req = dynamic_cast<const IS801_RxReqLocationRespMsg&>(request);
    const int session = stack.sessionType;
    char counts[96];
    std::snprintf(counts, sizeof counts, "Number of Satellites simulated = %d and number of BS simulated = %d",
                  static_cast<int>(stack.satellites.size()), static_cast<int>(stack.baseStations.size()));
    stack.Log(counts);
    // Fewer than four sources in all are refused, except with exactly three base stations. Two
    // satellites and one base station stop here; three base stations without satellites go on.
    // This stands before the try block, so error 127 reaches the caller and is not turned into a
    // Reject.
    if (stack.satellites.size() + stack.baseStations.size() < 4 && stack.baseStations.size() != 3) {
      stack.SetSessionOutcome(11);
      throw stack.error(127);
    }
    // Declared outside the try block so that the last handler can still ask it for its error code.
    com::Ptr<assistgen::ILocationResp> solver;
    try {
      solver = createGenerator<assistgen::ILocationResp>(stack, "LocationResp", "");
      const auto& ranges = stack.decoder.pseudorangeRecords;
      double timeRef = 0;
      if (ranges.empty()) {
        if (isGpsSession(session)) throw stack.error(8);
        // A hybrid session without pseudoranges has no measurement time: it is answered with a Reject.
        if (isHybridSession(session)) throw stack.error(8);
      } else {
        // Only the first fix of the session is used for the solution, even when several were
        // collected.
        const IS801_RxRespPseudorangeMsg& message = *ranges.front();
        std::vector<int> order(message.getRecordCount());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        // The message is constant, so its indexes are sorted in place of its records. PRNs 20, 5,
        // 12 give the order 1, 2, 0, and records with equal PRNs keep the order in which they
        // came.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return message.getRecord(a).getPRN() < message.getRecord(b).getPRN(); });
        for (int i : order) {
          const IS801_RxPseudorangeRecord& r = message.getRecord(i);
          com::check(
              solver->setRECORD(r.getPRN(), r.getCodePhase(), r.getSV_CNO(), r.getRangeRmsError(), r.getDoppler()));
        }
        timeRef = message.getTimeRef();
      }
      if (isAfltSession(session)) {
        // Nothing decodes pilot-phase measurements, so an AFLT session has none to solve from.
        if (stack.decoder.pilotPhaseRecords.empty()) throw stack.error(9);
      }
      const bool gps = isGpsSession(session);
      // Outside a GPS session these three extras are passed as 0, whatever the phone asked for.
      com::check(solver->setCLOCK_INCL(gps ? flag(req.getCLK_COR_GPS_REQ()) : 0));
      com::check(solver->setHEIGHT_INCL(gps ? flag(req.getHEIGHT_REQ()) : 0));
      com::check(solver->setVELOCITY_INCL(gps ? flag(req.getVELOCITY_REQ()) : 0));
      const double t0 = stack.startTime;
      // Takes the start time back to the last multiple of 14400 but keeps its fraction: 30000.5
      // gives 28800.5. A time reference of 2500 milliseconds then makes the measurement time
      // 28803.
      const double epoch = t0 - static_cast<double>(static_cast<int64_t>(t0) % 14400);
      double measurementTime = epoch + timeRef / 1000.0;
      if (!isAfltSession(session)) {
        const std::string folder = stack.scenarioFolder + stack.msScenarioName + "\\";
        com::check(solver->setSCENARIO(folder));
        // The simulated position at the measurement time is stored in the stack as the mobile
        // station's nominal position. The cast drops the fraction of the altitude, so 99.8 becomes
        // 99.
        com::Ptr<assistgen::IRefLocation> truth = createGenerator<assistgen::IRefLocation>(stack, "RefLocation", "");
        com::check(truth->setBS_LOC(stack.nominalLatitude, stack.nominalLongitude, stack.nominalHeight));
        com::check(truth->setSCENARIO(folder));
        double lat = 0, lon = 0, alt = 0;
        com::check(truth->Generate(measurementTime, &lat, &lon, &alt));
        stack.SetMSNominalPositionParams(lat, lon, static_cast<int32_t>(alt));
      }
      com::check(solver->setBS_LOC(37, -122, 100));
      com::check(solver->setREF_LOC(37, -122, 100));
      com::check(solver->Generate(measurementTime));
      stack.Log("LocationResp Message generated");
      std::string bits;
      int size = 0;
      com::check(solver->getMsgPart(1, &bits));
      com::check(solver->getMsgSize(1, &size));
      return element("0001", size, bits);
    } catch (const IS801_Exception& e) {
      stack.Log(e.what());
      // Code 127 alone goes on to the caller. Others, such as 8 for missing pseudoranges, 9 for
      // missing pilot phases or 78 for a generator that could not be created, end in the Reject,
      // so the phone still gets an answer.
      if (e.code() == 127) throw;
      return reject;
    } catch (...) {
      int code = 0;
      if (solver) solver->getLastError(&code);
      char text[96];
      std::snprintf(text, sizeof text, "Error occured while encoding Location Resp Message: %d \t", code);
      // The text can be null for a code without a description, and a std::string must not be built
      // from null.
      const char* description = agps::Is801ErrorText(code);
      stack.Log(std::string(text) + (description ? description : ""));
      return reject;
    }
  }
};

}  // namespace

// The object has no fields of its own: encode reads its inputs from the stack, the request and the
// budget, and creates its generators anew on each call.
std::shared_ptr<AssistanceSource> makeGeneratorAssistance() { return std::make_shared<GeneratorAssistance>(); }

}  // namespace pdstack

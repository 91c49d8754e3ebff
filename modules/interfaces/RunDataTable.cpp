#include "RunDataTable.h"

#include <unordered_map>

#include "CommonTechnology.h"

namespace rundata {
namespace {

std::vector<Field> buildFields() {
  std::vector<Field> table = {
#define RD_S(type, kind, member, print, init) \
  {print, #member, Kind::kind, 0, 0, 1, [](CommonTechnology& c) -> void* { return &c.member; }, nullptr},
#define RD_A(type, kind, member, n, print, div) \
  {print, #member, Kind::kind, n, 0, div, [](CommonTechnology& c) -> void* { return &c.member; }, nullptr},
#define RD_A2(type, kind, member, n, m, print) \
  {print, #member, Kind::kind, n, m, 1, [](CommonTechnology& c) -> void* { return &c.member; }, nullptr},
#define RD_PAIR(base)                                                                             \
  {#base "_L", #base "_L", Kind::Double, 0, 0, 1, [](CommonTechnology& c) -> void* { return &c.base##_L; }, nullptr}, \
      {#base "_H", #base "_H", Kind::Double, 0, 0, 1, [](CommonTechnology& c) -> void* { return &c.base##_H; },       \
       nullptr},
#define RD_PAIR_A(base, n, div)                                                                     \
  {#base "_L", #base "_L", Kind::Double, n, 0, div, [](CommonTechnology& c) -> void* { return &c.base##_L; }, nullptr}, \
      {#base "_H", #base "_H", Kind::Double, n, 0, div, [](CommonTechnology& c) -> void* { return &c.base##_H; },       \
       nullptr},
#define RD_W(type, member, n)
#include "RunData.def"
#undef RD_S
#undef RD_A
#undef RD_A2
#undef RD_PAIR
#undef RD_PAIR_A
#undef RD_W
  };

  // Computed names of the print program.
  table.push_back({"Li_HSDPA_THROUGHPUT_L", "hsdpaThroughputLimits", Kind::Double, 0, 0, 1,
                   [](CommonTechnology& c) -> void* {
                     int pair = hsdpaThroughputPair(c.UeCategory);
                     return pair < 0 ? nullptr : &c.hsdpaThroughputLimits[pair][0];
                   },
                   nullptr});
  table.push_back({"Li_HSDPA_THROUGHPUT_H", "hsdpaThroughputLimits", Kind::Double, 0, 0, 1,
                   [](CommonTechnology& c) -> void* {
                     int pair = hsdpaThroughputPair(c.UeCategory);
                     return pair < 0 ? nullptr : &c.hsdpaThroughputLimits[pair][1];
                   },
                   nullptr});
  for (Field& f : table) {
    if (std::string_view(f.member) == "Start_measurement_time") f.indexedAlias = "testStartTimes";
    if (std::string_view(f.member) == "Stop_measurement_time") f.indexedAlias = "testStopTimes";
  }
  return table;
}

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// Resolves the indexes to the element's address; null when they do not fit the field.
void* elementAddress(CommonTechnology& data, const Field*& field, int i, int j) {
  if (field->rows == 0) {
    if (i >= 0 && field->indexedAlias != nullptr) {
      field = find(field->indexedAlias);
      if (field == nullptr) return nullptr;
    } else if (i >= 0 || j >= 0) {
      return nullptr;
    } else {
      return field->address(data);
    }
  }
  if (i < 0) return nullptr;
  int row = i / field->indexDivisor;
  if (row >= field->rows) return nullptr;
  int index = row;
  if (field->cols > 0) {
    if (j < 0 || j >= field->cols) return nullptr;
    index = row * field->cols + j;
  } else if (j >= 0) {
    return nullptr;
  }
  auto* base = static_cast<char*>(field->address(data));
  if (base == nullptr) return nullptr;
  switch (field->kind) {
    case Kind::Bool:
      return base + index * sizeof(bool);
    case Kind::Int:
      return base + index * sizeof(int);
    case Kind::Int64:
      return base + index * sizeof(int64_t);
    case Kind::Float:
      return base + index * sizeof(float);
    case Kind::Double:
      return base + index * sizeof(double);
    case Kind::Text:
      return base + index * sizeof(std::string);
    case Kind::TextList:
      return base + index * sizeof(std::vector<std::string>);
  }
  return nullptr;
}

}  // namespace

int hsdpaThroughputPair(int category) {
  if (category >= 1 && category <= 8) return (category - 1) / 2;
  if (category >= 9 && category <= 12) return category - 5;
  return -1;
}

const std::vector<Field>& fields() {
  static const std::vector<Field> table = buildFields();
  return table;
}

const Field* find(std::string_view printName) {
  static const std::unordered_map<std::string, const Field*> byName = [] {
    std::unordered_map<std::string, const Field*> map;
    for (const Field& f : fields()) map.emplace(lowerCase(f.printName), &f);
    return map;
  }();
  auto it = byName.find(lowerCase(printName));
  return it == byName.end() ? nullptr : it->second;
}

bool getNumber(CommonTechnology& data, const Field& field, double& value, int i, int j) {
  const Field* f = &field;
  if (f->kind == Kind::Text || f->kind == Kind::TextList) return false;
  if (f->rows == 0 && i < 0 && f->address(data) == nullptr) {
    value = 0.0;  // a computed name without a value now (no HSDPA category)
    return true;
  }
  void* p = elementAddress(data, f, i, j);
  if (p == nullptr) return false;
  switch (f->kind) {
    case Kind::Bool:
      value = *static_cast<bool*>(p) ? 1.0 : 0.0;
      return true;
    case Kind::Int:
      value = *static_cast<int*>(p);
      return true;
    case Kind::Int64:
      value = static_cast<double>(*static_cast<int64_t*>(p));
      return true;
    case Kind::Float:
      value = *static_cast<float*>(p);
      return true;
    case Kind::Double:
      value = *static_cast<double*>(p);
      return true;
    default:
      return false;
  }
}

bool setNumber(CommonTechnology& data, const Field& field, double value, int i, int j) {
  const Field* f = &field;
  if (f->kind == Kind::Text || f->kind == Kind::TextList) return false;
  void* p = elementAddress(data, f, i, j);
  if (p == nullptr) return false;
  switch (f->kind) {
    case Kind::Bool:
      *static_cast<bool*>(p) = value != 0.0;
      return true;
    case Kind::Int:
      if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
      *static_cast<int*>(p) = static_cast<int>(value);
      return true;
    case Kind::Int64:
      if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0)) return false;
      *static_cast<int64_t*>(p) = static_cast<int64_t>(value);
      return true;
    case Kind::Float:
      *static_cast<float*>(p) = static_cast<float>(value);
      return true;
    case Kind::Double:
      *static_cast<double*>(p) = value;
      return true;
    default:
      return false;
  }
}

bool getText(CommonTechnology& data, const Field& field, std::string& value, int i) {
  const Field* f = &field;
  if (f->kind != Kind::Text) return false;
  void* p = elementAddress(data, f, i, -1);
  if (p == nullptr) return false;
  value = *static_cast<std::string*>(p);
  return true;
}

bool setText(CommonTechnology& data, const Field& field, const std::string& value, int i) {
  const Field* f = &field;
  if (f->kind != Kind::Text) return false;
  void* p = elementAddress(data, f, i, -1);
  if (p == nullptr) return false;
  *static_cast<std::string*>(p) = value;
  return true;
}

}  // namespace rundata

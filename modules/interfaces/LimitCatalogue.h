#pragma once
#include <string>
#include <vector>

class CommonTechnology;

// The limit items a limit-file line may name and the members of CommonTechnology each sets.
namespace limitcatalogue {

// Stores the values of one limit-file line (item name, values as written) into the item's members:
// a pair stores the first value as lower and the second as upper limit. The name must match an item
// exactly. Returns false, changing nothing, for a name that is no item. Missing values read as 0.
bool applyItem(CommonTechnology& data, const std::string& item, const std::vector<std::string>& values);

// The item names in comparison order (397 items).
std::vector<std::string> itemNames();

// Sets every member that an item names to 0.0 (wifiCounts included: the caller sets its defaults).
void resetLimits(CommonTechnology& data);

}  // namespace limitcatalogue

#include "TechnologyInterfaces.h"

#include "MT660.h"

MT660::MT660() : MT650(t660Profile(), t660Rows()) {}

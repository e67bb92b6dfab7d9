#include "text/number_field.h"

#include "text/free_form_reader.h"

// Trovix5 on vcl50.
#include "package_cases.h"

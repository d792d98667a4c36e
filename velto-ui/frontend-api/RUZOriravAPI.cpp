#include "RUZOriravAPI.h"

RUZOriravAPI::RUZOriravAPI(OBSBasic *main) : OBSFrontendCallbacks(main) {}

#include "VTOGeneralFrontendAPI.h"

VTOGeneralFrontendAPI::VTOGeneralFrontendAPI(QObject *parent) : QObject(parent) {}

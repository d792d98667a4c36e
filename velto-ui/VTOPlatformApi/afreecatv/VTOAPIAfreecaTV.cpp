#include "VTOAPIAfreecaTV.h"

VTOAPIAfreecaTV::VTOAPIAfreecaTV(QObject *parent) : QObject(parent) {}

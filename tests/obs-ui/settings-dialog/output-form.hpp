#pragma once
// The settings form's header as the front end compiled it. Named through a
// macro: the test programs' automatic form compiler would otherwise look for
// the form beside the test and stop the build.

#define VTO_OUTPUT_TEST_FORM_HEADER "ui_OBSBasicSettings.h"
#include VTO_OUTPUT_TEST_FORM_HEADER

#pragma once
// The presenter the widget library installs into VTOErrorHandler, for the
// other error alerts of this library.

#include "host-api/alert-sink.h"

#include <optional>

class QWidget;

namespace vto::errors {

// The presenter's answer; nullopt when none is installed (no widget library).
std::optional<int> present_alert(QWidget *parent, const vto::alerts::AlertRequest &request);

} // namespace vto::errors

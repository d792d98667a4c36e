#pragma once
#include <QString>

// The user-facing reason of a start-up code; empty for codes without one.
QString init_failure_text(unsigned code);

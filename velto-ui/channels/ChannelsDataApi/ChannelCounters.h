#pragma once
// How the channel tiles show their viewer and like counters.

#include <QString>

// "15234" -> "15.23K", "1500000" -> "1.50M"; blanks simplified, an empty
// text is "0", anything that is no whole number below 1000 stays as it is.
QString formatChannelCounter(const QString &value);
// The style sheet of a counter's icon label: the picture, and its
// "-disable" variant while disabled when that resource exists.
QString channelCounterIconStyle(const QString &iconPath);

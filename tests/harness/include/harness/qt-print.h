#pragma once
// GoogleTest prints a QString it compares as its UTF-16 code units, one
// "2-byte object" each: a failed comparison of texts or text lists read as
// hex. Found by argument-dependent look-up, this prints the text itself.
// Every test file gets it through the harness's precompiled headers, so
// that all of them print a QString the same way.

#include <QString>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
	*out << '"' << text.toStdString() << '"';
}

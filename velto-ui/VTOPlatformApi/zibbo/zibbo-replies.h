#pragma once
// What ZIBBO's failed replies say, read without the platform.

#include <QByteArray>
#include <QString>

namespace VTOAPIZibbo {

struct ErrorBody {
	int subCode = 0;
	QString message;
	QString exception;
};
// What a failed reply's body says; false when it is no JSON object.
bool parseErrorBody(const QByteArray &body, ErrorBody &error);

} // namespace VTOAPIZibbo

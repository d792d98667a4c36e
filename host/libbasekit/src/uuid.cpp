/*
 * Makes a new random UUID as text without braces.
 */
#include "libbasekit/basekit.h"

#include <QUuid>

QString vto_gen_uuid()
{
	return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

/*
 * Turns a Qt list of byte array pairs into journal fields that borrow its bytes.
 */
#include "libjournal/journal-qt.h"

vto_log_fields_t vto_to_fields(const QList<QPair<QByteArray, QByteArray>> &list)
{
	vto_log_fields_t fields;
	fields.reserve(size_t(list.size()));
	for (const auto &pair : list)
		fields.emplace_back(pair.first.constData(), pair.second.constData());
	return fields;
}

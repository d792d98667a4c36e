#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>

#include "journal.h"

// The pointers refer into `list`, which must outlive the result.
vto_log_fields_t vto_to_fields(const QList<QPair<QByteArray, QByteArray>> &list);

#pragma once
// The live-information dialogs' form: a widget of its own name in the
// dialog's content, its rows laid out top to bottom with no spacing or
// margins of their own.

#include <libwidgetkit/named-widget.hpp>

#include <QVBoxLayout>

inline QVBoxLayout *live_info_form(QWidget *content, const char *name, QWidget *&form)
{
	form = vto::ui::named<QWidget>(content, name);
	auto *outer = new QVBoxLayout(form);
	outer->setObjectName(QStringLiteral("verticalLayout"));
	outer->setSpacing(0);
	outer->setContentsMargins(0, 0, 0, 0);
	return outer;
}

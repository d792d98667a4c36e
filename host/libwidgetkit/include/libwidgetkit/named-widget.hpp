#pragma once
// Forms written in code name their widgets as a .ui form would: the style
// sheets and the tests find them by object name.

#include <QLatin1String>
#include <QWidget>

namespace vto::ui {

template<class Widget> Widget *named(QWidget *parent, const char *name)
{
	auto *widget = new Widget(parent);
	widget->setObjectName(QLatin1String(name));
	return widget;
}

} // namespace vto::ui

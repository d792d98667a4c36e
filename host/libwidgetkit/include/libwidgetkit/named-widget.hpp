#pragma once
// Forms written in code name their widgets as a .ui form would: the style
// sheets and the tests find them by object name.

#include <QLatin1String>
#include <QMargins>
#include <QWidget>

namespace vto::ui {

template<class Widget> Widget *named(QWidget *parent, const char *name)
{
	auto *widget = new Widget(parent);
	widget->setObjectName(QLatin1String(name));
	return widget;
}

// A layout named as a form names it: no spacing and no margins unless given;
// with no parent it waits to be added to another layout.
template<class Layout>
Layout *named_layout(QWidget *parent, const char *name, int spacing = 0, const QMargins &margins = {})
{
	auto *layout = new Layout(parent);
	layout->setObjectName(QLatin1String(name));
	layout->setSpacing(spacing);
	layout->setContentsMargins(margins);
	return layout;
}

} // namespace vto::ui

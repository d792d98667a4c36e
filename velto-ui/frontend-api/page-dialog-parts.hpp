#pragma once
// The middle row the notice and update dialogs share: the frame their web
// page is made in, 25 px in from each side and stretched over the dialog's
// free height, with the box layout the page goes into; and the page.

#include <libwebview/browser.h>

#include <QBoxLayout>
#include <QColor>
#include <QFrame>
#include <QSpacerItem>
#include <QString>

template<class Box>
QFrame *add_page_frame(QWidget *form, QVBoxLayout *outer, const char *rowName, const char *boxName, Box *&box)
{
	auto *row = new QHBoxLayout();
	row->setObjectName(QLatin1String(rowName));
	row->addItem(new QSpacerItem(25, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
	auto *frame = new QFrame(form);
	frame->setObjectName(QStringLiteral("middleWidget"));
	frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	box = new Box(frame);
	box->setObjectName(QLatin1String(boxName));
	box->setSpacing(0);
	box->setContentsMargins(0, 0, 0, 0);
	row->addWidget(frame);
	row->addItem(new QSpacerItem(25, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
	outer->addLayout(row, 1);
	return frame;
}

// Dark until it has loaded, then shown; null when no browser could be made.
inline QWidget *add_dark_page(QFrame *frame, QBoxLayout *box, const QString &url)
{
	vto::browser::Params params;
	params.url = url;
	params.backgroundColor = QColor(17, 17, 17);
	params.css = QStringLiteral("html, body { background-color: #111111; }");
	params.showAtLoadEnded = true;
	params.parent = frame;
	QWidget *page = vto::browser::newBrowserWidget(params);
	if (page)
		box->addWidget(page);
	return page;
}

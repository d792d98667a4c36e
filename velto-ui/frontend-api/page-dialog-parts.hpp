#pragma once
// The middle row the notice and update dialogs share: the frame their web
// page is made in, 25 px in from each side and stretched over the dialog's
// free height, with the box layout the page goes into; and the page. The
// update dialogs' other rows: the advice above, the line and the buttons.

#include <libwebview/browser.h>

#include <QBoxLayout>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QMargins>
#include <QPushButton>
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

inline QLabel *add_update_advice_row(QWidget *form, QVBoxLayout *outer, const QMargins &margins)
{
	auto *row = new QHBoxLayout();
	row->setObjectName(QStringLiteral("horizontaToplLayout"));
	row->setSpacing(0);
	row->setContentsMargins(margins);
	auto *label = new QLabel(form);
	label->setObjectName(QStringLiteral("updateTopDescription"));
	label->setFixedHeight(60);
	label->setTextFormat(Qt::AutoText);
	label->setAlignment(Qt::AlignCenter);
	label->setWordWrap(true);
	row->addWidget(label);
	outer->addLayout(row);
	return label;
}

inline QLabel *add_update_line_row(QWidget *form, QVBoxLayout *outer)
{
	auto *row = new QHBoxLayout();
	row->setObjectName(QStringLiteral("horizontalLayout_2"));
	row->setSpacing(0);
	auto *line = new QLabel(form);
	line->setObjectName(QStringLiteral("lineView"));
	line->setFixedHeight(1);
	row->addWidget(line);
	outer->addLayout(row);
	return line;
}

// "Later" and "Update now", centred; the row is returned so that a forced
// update can take "Later" out.
inline QHBoxLayout *add_update_buttons_row(QWidget *form, QVBoxLayout *outer, QPushButton *&next, QPushButton *&now)
{
	auto *row = new QHBoxLayout();
	row->setObjectName(QStringLiteral("horizontalBottomLayout"));
	row->setSpacing(10);
	row->setContentsMargins(-1, -1, -1, 20);
	row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	const auto button = [&](const char *name) {
		auto *made = new QPushButton(form);
		made->setObjectName(QLatin1String(name));
		made->setFixedSize(170, 40);
		row->addWidget(made);
		return made;
	};
	next = button("nextUpdateBtn");
	now = button("nowUpdateBtn");
	row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	outer->addLayout(row);
	return row;
}

/*
 * Builds two kinds of checkable tile and drives the overlay that custom tiles carry. The overlay
 * frame is made in the constructor without a parent, adopted and sized on show, and from then on
 * hover events toggle its buttons while an event filter paints the selection picture on it. Rename
 * and remove go through a helper that is fetched again for each use and may be null. The helper
 * knows the tile's template by the "ID" property.
 */
#include "VTOChatTemplateButton.h"

#include "common/VTONameDialog.h"
#include "locale.hpp"
#include "message-boxes.hpp"

#include <host-api/frontend-callbacks.h>
#include <host-api/live-controls.h>
#include <host-api/source-names.h>
#include <host-api/text-motion-template.h>
#include <libwidgetkit/VTOAlertView.h>

#include <QButtonGroup>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// In pixels: the widest name text a tile shows before it is cut with an ellipsis.
constexpr int k_name_width = 100;

// Null when there are no frontend callbacks, so callers test the result before use.
ITextMotionTemplateHelper *chat_helper()
{
	vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks();
	return callbacks ? callbacks->vto_get_chat_template_helper_instance() : nullptr;
}

QString elided(const QFontMetrics &metrics, const QString &name)
{
	return metrics.elidedText(name, Qt::ElideRight, k_name_width);
}

} // namespace

QString ChatTemplate::safeBackgroundColor(const QString &color)
{
	// For example "#1A2b3C" comes back unchanged, while "red", "#fff" and an empty string give
	// "#2e2e2e".
	static const QRegularExpression rgb(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
	return rgb.match(color).hasMatch() ? color : QString::fromLatin1(defaultBackgroundColor);
}

ChatTemplate::ChatTemplate(QButtonGroup *group, int id, const QString &name, const QString &imagePath, bool isCustom,
			   const QString &backgroundColor)
	: QPushButton(nullptr), m_name(name.toStdString())
{
	if (isCustom) {
		buildEditFrame();
		// The overlay's buttons show while the pointer is over the tile.
		setAttribute(Qt::WA_Hover);
	}
	setObjectName(QStringLiteral("chat_template_btn"));
	setProperty("lang", vto_get_current_language());
	setProperty("style", id);
	// Read back by removeClicked and renameClicked as the template's id.
	setProperty("ID", id);
	setCheckable(true);
	setChecked(false);
	if (group)
		group->addButton(this, id);

	auto *layout = new QVBoxLayout;
	layout->setContentsMargins(0, 0, 0, 0);
	const QFileInfo picture(QDir::toNativeSeparators(imagePath));

	auto *icon = new QLabel(this);
	icon->setObjectName(QStringLiteral("icon"));
	// Mouse events go straight to the button, so a click on the picture is a click on the tile.
	icon->setAttribute(Qt::WA_TransparentForMouseEvents);
	icon->setScaledContents(true);
	if (isCustom) {
		auto *iconLayout = new QHBoxLayout(icon);
		iconLayout->setContentsMargins(0, 0, 0, 0);
		auto *custom = new QLabel(icon);
		custom->setObjectName(QStringLiteral("icon_custom"));
		custom->setScaledContents(true);
		// Asked for at 392 by 172, four times 98 by 43; the label then scales it to its own size.
		custom->setPixmap(vto_load_svg(picture.absoluteFilePath(), QSize(98 * 4, 43 * 4)));
		iconLayout->addWidget(custom, 0, Qt::AlignHCenter);
		icon->setStyleSheet(QStringLiteral("background-color:%1;").arg(safeBackgroundColor(backgroundColor)));
		// Style sheet rules written for #icon no longer match this label; rules for #icon1 do.
		icon->setObjectName(QStringLiteral("icon1"));
	} else {
		icon->setPixmap(QPixmap(picture.absoluteFilePath()));
	}
	layout->addWidget(icon);

	m_nameLabel = new QLabel(this);
	m_nameLabel->setObjectName(QStringLiteral("chat_text"));
	m_nameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
	m_nameLabel->setText(elided(fontMetrics(), name));
	layout->addWidget(m_nameLabel);
	layout->setAlignment(Qt::AlignHCenter);
	layout->setAlignment(icon, Qt::AlignHCenter);
	setLayout(layout);
	// The name's look follows the tile's checked state: Qt's style sheets
	// do not read an ancestor's state, so the label carries it.
	m_nameLabel->setProperty("checked", false);
	connect(this, &QAbstractButton::toggled, this, [this](bool on) {
		m_nameLabel->setProperty("checked", on);
		// Qt evaluates property selectors when a style is applied to a widget, so the label is
		// polished again for the new value to show.
		m_nameLabel->style()->unpolish(m_nameLabel);
		m_nameLabel->style()->polish(m_nameLabel);
	});
}

// Leaves m_editFrame and m_nameLabel null and m_name empty, so the overlay code does nothing on
// these tiles and name() is an empty string.
ChatTemplate::ChatTemplate(QButtonGroup *group, int style, bool checked) : QPushButton(nullptr)
{
	setObjectName(QStringLiteral("chatTemplateList_template"));
	setProperty("lang", vto_get_current_language());
	setProperty("style", style);
	setCheckable(true);
	setChecked(checked);
	if (group)
		group->addButton(this, style);
	auto *layout = new QVBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	auto *icon = new QLabel(this);
	icon->setObjectName(QStringLiteral("icon"));
	icon->setScaledContents(true);
	layout->addWidget(icon, 1);
	auto *text = new QLabel(QStringLiteral("Style %1").arg(style), this);
	text->setObjectName(QStringLiteral("text"));
	layout->addWidget(text);
}

ChatTemplate::~ChatTemplate()
{
	// Until the tile's first show its overlay has no parent to take it along.
	if (m_editFrame && m_editFrame->parent() != this)
		delete m_editFrame.data();
}

void ChatTemplate::buildEditFrame()
{
	// Loaded once at 471 by 471, three times 157; eventFilter scales it to the frame's size for
	// each paint.
	m_selectPixmap =
		vto_load_svg(QStringLiteral(":/resource/images/text-template/select.svg"), QSize(157 * 3, 157 * 3));
	m_editFrame = new QFrame;
	m_editFrame->setObjectName(QStringLiteral("chatTemplateEditFrame"));
	// Brings the frame's paint events to eventFilter, which can then draw in the frame's place.
	m_editFrame->installEventFilter(this);

	auto *remove = new QPushButton(m_editFrame);
	remove->setObjectName(QStringLiteral("chatTemplateRemoveBtn"));
	connect(remove, &QPushButton::clicked, this, &ChatTemplate::removeClicked);
	auto *rename = new QPushButton(m_editFrame);
	rename->setObjectName(QStringLiteral("chatTemplateEditBtn"));
	connect(rename, &QPushButton::clicked, this, &ChatTemplate::renameClicked);

	auto *layout = new QVBoxLayout(m_editFrame);
	layout->setSpacing(0);
	layout->setContentsMargins(0, 4, 0, 10);
	auto *top = new QHBoxLayout;
	top->setSpacing(0);
	top->setContentsMargins(0, 0, 4, 0);
	top->setAlignment(Qt::AlignRight);
	top->addWidget(remove, 2, Qt::AlignRight);
	layout->addLayout(top);
	layout->addStretch();
	auto *bottom = new QHBoxLayout;
	bottom->setSpacing(0);
	bottom->setContentsMargins(0, 0, 10, 0);
	bottom->setAlignment(Qt::AlignRight);
	bottom->addWidget(rename);
	layout->addLayout(bottom);
}

void ChatTemplate::showEvent(QShowEvent *event)
{
	QPushButton::showEvent(event);
	if (!m_editFrame)
		return;
	// Becoming a child hides a widget, hence the show below. No layout manages the frame, so its
	// size is taken from the tile at each show. Adopted after the labels, it lies above them.
	m_editFrame->setParent(this);
	m_editFrame->resize(size());
	m_editFrame->show();
	// Showing the frame shows its buttons too; they have to wait for HoverEnter.
	for (QPushButton *button : m_editFrame->findChildren<QPushButton *>())
		button->hide();
}

bool ChatTemplate::event(QEvent *event)
{
	if (m_editFrame && (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)) {
		const bool show = event->type() == QEvent::HoverEnter;
		for (QPushButton *button : m_editFrame->findChildren<QPushButton *>())
			button->setVisible(show);
	}
	// The base class still needs the hover events for the button's own look.
	return QPushButton::event(event);
}

bool ChatTemplate::eventFilter(QObject *watched, QEvent *event)
{
	// Only a checked tile gets the picture. Returning true then skips the frame's own painting,
	// and its buttons, being widgets of their own, are still drawn on top.
	if (watched == m_editFrame && event->type() == QEvent::Paint && isChecked()) {
		QPainter painter(m_editFrame);
		painter.setRenderHint(QPainter::SmoothPixmapTransform);
		painter.drawPixmap(
			m_editFrame->rect(),
			m_selectPixmap.scaled(m_editFrame->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
		return true;
	}
	return QObject::eventFilter(watched, event);
}

void ChatTemplate::removeClicked()
{
	const QString message = lookup_text("Ct.Remove.Custom.Template").arg(name());
	const auto answer =
		VTOAlertView::information(this, lookup_text("Alert.Title"), message,
					  QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Ok);
	if (answer != QDialogButtonBox::Ok)
		return;
	// Taken while the tile surely exists. The signal goes out before the helper call, so directly
	// connected listeners run while the template is still there.
	const int id = property("ID").toInt();
	emit resetSourceProperties(id);
	// The helper deletes this tile: nothing of it is touched after.
	if (ITextMotionTemplateHelper *helper = chat_helper())
		helper->removeCustomTemplate(id);
}

// Asks again until the dialog is declined, the name is unchanged or a usable one is entered. With
// "A" as the current name and "B" taken: an empty entry and "B" each warn and ask again, "A" ends
// without touching the helper, and "C" renames the template and relabels the tile.
void ChatTemplate::renameClicked()
{
	const std::string original = m_name;
	for (;;) {
		// Starts from the current name in each round, so a refused entry is not carried into the
		// next prompt.
		std::string entered = m_name;
		if (!ask_for_name(this, lookup_text("ChatTemplate.Rename.Title"),
				  lookup_text("ChatTemplate.Rename.Content"), entered, name(), 100))
			return;
		// Tested before the duplicate check: the tile's own title, if among the helper's titles,
		// would otherwise be reported as taken.
		if (entered == original)
			return;
		if (entered.empty()) {
			message_box_warning(this, lookup_text("Alert.Title"), lookup_text("NoNameEntered.Text"));
			continue;
		}
		ITextMotionTemplateHelper *helper = chat_helper();
		if (helper && helper->getTemplateTitles().contains(QString::fromStdString(entered))) {
			message_box_warning(this, lookup_text("Alert.Title"), lookup_text("ChatTemplate.Rename.Exist"));
			continue;
		}
		// Without a helper the tile keeps its old name, so it does not show a rename that was not
		// passed on.
		if (helper) {
			helper->renameCustomTemplate(QString::fromStdString(entered), property("ID").toInt());
			setShownName(QString::fromStdString(entered));
		}
		return;
	}
}

void ChatTemplate::setShownName(const QString &name)
{
	// Holds the full text for name() and the dialogs; only the label's copy is cut.
	m_name = name.toStdString();
	if (m_nameLabel)
		m_nameLabel->setText(elided(fontMetrics(), name));
}

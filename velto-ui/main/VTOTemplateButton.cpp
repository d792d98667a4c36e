/*
 * Provides checkable tiles that play an animated picture under a border, and a group that tracks
 * which tile is selected. A tile made for a group reports its toggles to the group, which sets the
 * borders and announces the change with selectedChanged. A tile made with a plain parent has no
 * such manager and drives its border from its own toggled signal. Playback starts when a tile is
 * shown, or at once if a movie is set on a visible tile.
 */
#include "VTOTemplateButton.h"

#include <libwidgetkit/VTOApngLabel.h>
#include <libwidgetkit/VTOStyle.h>

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

VTOTemplateButton::VTOTemplateButton(VTOTemplateButtonGroup *group) : QPushButton(group)
{
	build();
	// Must follow build(), which turns exclusivity off. With it on, Qt unchecks the sibling tile
	// when another one is clicked.
	setAutoExclusive(true);
	if (group)
		group->addButton(this);
}

// Exclusivity stays off here, so such tiles can be checked independently of each other.
VTOTemplateButton::VTOTemplateButton(QWidget *parent) : QPushButton(parent)
{
	build();
	connect(this, &QPushButton::toggled, this, &VTOTemplateButton::setBorderChecked);
}

// Nests the border label inside the picture label, so it is painted over the picture and fills it
// through a layout without margins. Each widget has a parent and is deleted along with the tile.
void VTOTemplateButton::build()
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOTemplateButton"));
	resize(300, 326);
	setCheckable(true);
	setAutoExclusive(false);
	auto *layout = new QVBoxLayout(this);
	layout->setObjectName(QStringLiteral("verticalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	auto *container = new QFrame(this);
	container->setObjectName(QStringLiteral("container"));
	container->setFrameShape(QFrame::NoFrame);
	container->setFrameShadow(QFrame::Raised);
	auto *row = new QHBoxLayout(container);
	row->setObjectName(QStringLiteral("horizontalLayout"));
	row->setSpacing(0);
	row->setContentsMargins(0, 0, 0, 0);
	m_gifLabel = new VTOApngLabel(container);
	m_gifLabel->setObjectName(QStringLiteral("templateGifLabel"));
	m_gifLabel->setScaledContents(true);
	row->addWidget(m_gifLabel);
	layout->addWidget(container);

	// Clicks go to the tile itself.
	container->setAttribute(Qt::WA_TransparentForMouseEvents);
	m_gifLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
	auto *border = new QHBoxLayout(m_gifLabel);
	border->setContentsMargins(0, 0, 0, 0);
	m_borderLabel = new QLabel(m_gifLabel);
	m_borderLabel->setObjectName(QStringLiteral("templateBorderlabel"));
	m_borderLabel->setScaledContents(true);
	border->addWidget(m_borderLabel);
	// Gives the "checked" property a value from the start; it needs m_borderLabel, so it comes
	// after the label's creation.
	setBorderChecked(false);
	m_gifLabel->installEventFilter(this);
}

void VTOTemplateButton::release()
{
	// Deletion waits for the event loop, so a release from within one of the tile's own signals
	// lets that signal finish first.
	deleteLater();
}

vto::ITemplateListPropertyModel::IButtonGroup *VTOTemplateButton::buttonGroup() const
{
	// Found through the parent each time: null for a tile whose parent is not a group.
	return dynamic_cast<vto::ITemplateListPropertyModel::IButtonGroup *>(parentWidget());
}

void VTOTemplateButton::setTemplateMovie(const QString &path, int value)
{
	// The number by which the group's findButton and selectButton(int) find this tile.
	m_value = value;
	const QString lower = path.toLower();
	// The ending is compared in lower case, so "A.PNG" is opened as APNG; with other endings no
	// format is named.
	const QByteArray format = lower.endsWith(QLatin1String(".gif"))   ? QByteArrayLiteral("GIF")
				  : lower.endsWith(QLatin1String(".png")) ? QByteArrayLiteral("APNG")
									  : QByteArray();
	m_gifLabel->setFileName(path, format);
	// A hidden tile isn't started here; showEvent does that once it appears.
	if (isVisible() && !m_gifLabel->isRunning())
		m_gifLabel->start();
}

void VTOTemplateButton::setBorderChecked(bool checked)
{
	m_borderLabel->setProperty("checked", checked);
	// The frame's look follows the property only once polished again.
	m_borderLabel->style()->unpolish(m_borderLabel);
	m_borderLabel->style()->polish(m_borderLabel);
}

void VTOTemplateButton::setLabelText(const QString &text)
{
	m_gifLabel->setText(text);
}

bool VTOTemplateButton::eventFilter(QObject *watched, QEvent *event)
{
	// The label scales every frame to its size itself.
	return QPushButton::eventFilter(watched, event);
}

void VTOTemplateButton::showEvent(QShowEvent *event)
{
	if (!m_gifLabel->isRunning())
		m_gifLabel->start();
	QPushButton::showEvent(event);
}

VTOTemplateButtonGroup::VTOTemplateButtonGroup(QWidget *parent) : QWidget(parent) {}

void VTOTemplateButtonGroup::release()
{
	deleteLater();
}

void VTOTemplateButtonGroup::addButton(VTOTemplateButton *button)
{
	// toggled fires for unchecking too, and the lambda ignores the state. When B is clicked while
	// A is selected, Qt first unchecks A; select(A) returns at once as A is still m_selected, then
	// B's own signal runs select(B).
	connect(button, &QPushButton::toggled, this, [this, button](bool) { select(button); });
	m_buttons.append(button);
}

void VTOTemplateButtonGroup::select(VTOTemplateButton *button)
{
	// Ends repeated calls for the selected tile and ignores tiles that were not added. Null is
	// never in the list, so a selection can't be cleared this way.
	if (button == m_selected || !m_buttons.contains(button))
		return;
	VTOTemplateButton *previous = m_selected;
	if (previous) {
		previous->setChecked(false);
		previous->setBorderChecked(false);
		vto_flush_style_recursive(previous, -1);
	}
	// Set before setChecked(true), whose toggled signal calls select() for this tile again and
	// must find it already selected.
	m_selected = button;
	if (button) {
		button->setChecked(true);
		button->setBorderChecked(true);
		vto_flush_style_recursive(button, -1);
	}
	// Sent after the borders are updated; previous is null for the first selection.
	emit selectedChanged(button, previous);
}

void VTOTemplateButtonGroup::selectButton(int value)
{
	// A value that no tile has leaves the selection as it is. The static_cast holds because
	// m_buttons contains only VTOTemplateButton objects.
	if (IButton *found = findButton(value))
		select(static_cast<VTOTemplateButton *>(found));
}

void VTOTemplateButtonGroup::selectButton(IButton *button)
{
	// Another implementation of the interface fails the cast and is ignored.
	if (auto *tile = dynamic_cast<VTOTemplateButton *>(button))
		select(tile);
}

void VTOTemplateButtonGroup::selectFirstButton()
{
	if (!m_buttons.isEmpty())
		select(m_buttons.first());
}

vto::ITemplateListPropertyModel::IButton *VTOTemplateButtonGroup::button(int index) const
{
	// Indexes follow the order in which tiles were added; one out of range gives null.
	return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

vto::ITemplateListPropertyModel::IButton *VTOTemplateButtonGroup::findButton(int value) const
{
	// If tiles share a value, the one added first is found.
	for (VTOTemplateButton *tile : m_buttons) {
		if (tile->value() == value)
			return tile;
	}
	return nullptr;
}

void VTOTemplateButtonGroup::connectSelectedChanged(QObject *receiver,
						    std::function<void(IButton *selected, IButton *previous)> callback)
{
	// With receiver as the context, the connection ends when it is destroyed, so the callback may
	// use it without outliving it.
	connect(this, &VTOTemplateButtonGroup::selectedChanged, receiver,
		[callback](VTOTemplateButton *selected, VTOTemplateButton *previous) { callback(selected, previous); });
}

#include "VTOAddSourceItem.h"

#include "VTOBasic.h"
#include "source-icon-keys.hpp"
#include "source-type-table.hpp"

#include <host-api/source-names.h>
#include <libwidgetkit/VTOStyle.h>

#include <obs.h>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>

namespace {
constexpr int k_one_line_height = 40;
constexpr int k_two_line_height = 58;
const QSize k_icon_render_size(120, 120);
} // namespace

QString VTOAddSourceItem::pictureKeyFor(const QString &id)
{
	if (id == QLatin1String("scene") || id == QLatin1String("group"))
		return id;
	if (id == QLatin1String("decklink-input"))
		return QStringLiteral("decklinkinput");
	// Its module names it an audio output for the mixer; the menu tells it apart.
	if (id == QLatin1String("velto_bgm_source"))
		return QStringLiteral("bgm");
	return source_icon_key_for_type(obs_source_get_icon_type(id.toUtf8().constData())).toLower();
}

VTOAddSourceItem::VTOAddSourceItem(const QString &id, const QString &displayName, bool, QWidget *parent)
	: QPushButton(parent), m_id(id), m_displayName(displayName)
{
	const bool isNew = source_type_is_new(id);
	m_isNew = isNew;
	setProperty("sourceId", id);
	setProperty("isNew", isNew);
	setProperty("lang", vto_get_current_language());
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOAddSourceItem"));
	setCheckable(true);
	setAutoExclusive(true);
	resize(457, 64);
	setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);

	m_layout = new QHBoxLayout(this);
	m_layout->setSpacing(0);
	m_layout->setContentsMargins(8, 0, 0, 0);
	m_icon = new QLabel(this);
	m_icon->setObjectName(QStringLiteral("label_icon"));
	m_icon->setScaledContents(true);
	m_layout->addWidget(m_icon, 0, Qt::AlignCenter);
	m_textLayout = new QHBoxLayout;
	m_textLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
	m_textLayout->setSpacing(0);
	m_textLayout->setSizeConstraint(QLayout::SetNoConstraint);
	m_textLayout->setContentsMargins(0, 0, 0, 0);
	m_text = new QLabel(this);
	m_text->setObjectName(QStringLiteral("label_text"));
	m_text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
	m_text->setMinimumSize(0, 0);
	m_text->setWordWrap(true);
	m_textLayout->addWidget(m_text);
	m_layout->addLayout(m_textLayout);
	m_layout->setStretch(1, 1);
	m_text->setText(displayName);

	m_pictureKey = pictureKeyFor(id);

	m_statusLabel = new QLabel(this);
	m_statusLabel->setObjectName(QStringLiteral("label_status"));
	m_statusLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
	m_statusLabel->hide();

	connect(this, &QPushButton::toggled, this, &VTOAddSourceItem::statusChanged);
	connect(this, &QPushButton::toggled, this, [this, isNew](bool checked) { updateItemLayout(isNew, checked); });

	setIcon(false);
	m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
	m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
	// The sheet that sizes the name may reach it after the entry decided on
	// one line or two (an entry made before it sits in the dialog).
	m_text->installEventFilter(this);
	// The frame width is known only once the entry sits in its column.
	QMetaObject::invokeMethod(
		this, [this, isNew]() { updateItemLayout(isNew, false); }, Qt::QueuedConnection);
}

VTOAddSourceItem::~VTOAddSourceItem() = default;

void VTOAddSourceItem::setIcon(bool selected)
{
	// The pictures belong to the main window; without one the entry has none.
	if (const VTOBasic *main = VTOBasic::instance())
		m_icon->setPixmap(main->source_type_pixmap(m_id, selected, k_icon_render_size));
}

void VTOAddSourceItem::statusChanged(bool isChecked)
{
	setIcon(isChecked);
	m_text->setProperty("select", isChecked);
	vto_flush_style(m_text);
}

bool VTOAddSourceItem::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == m_text && event->type() == QEvent::FontChange && m_laidOut)
		updateItemLayout(m_isNew, isChecked());
	return QPushButton::eventFilter(watched, event);
}

void VTOAddSourceItem::resizeEvent(QResizeEvent *event)
{
	QPushButton::resizeEvent(event);
	if (m_laidOut && event->oldSize().width() != width())
		updateItemLayout(m_isNew, isChecked());
}

void VTOAddSourceItem::updateItemLayout(bool isNew, bool checked)
{
	m_laidOut = true;
	m_textLayout->setContentsMargins(0, 0, isNew ? m_statusLabel->width() + 5 : 5, 0);
	m_text->ensurePolished();
	m_icon->ensurePolished();
	ensurePolished();
	m_text->setWordWrap(true);
	m_layout->activate();
	// The label's own line breaking at the width it is given decides, as it
	// paints: a reckoned room was a few pixels wider than the label's, and a
	// name that just missed it showed cut on one line.
	const bool twoLines = m_text->heightForWidth(m_text->width()) > m_text->heightForWidth(QWIDGETSIZE_MAX / 2);
	m_text->setWordWrap(twoLines);
	setFixedHeight(twoLines ? k_two_line_height : k_one_line_height);
	const int available = m_text->contentsRect().width() - (checked ? 5 : 0);
	const QFontMetrics metrics = m_text->fontMetrics();
	const QRect bounds = metrics.boundingRect(QRect(0, 0, std::max(available, 1), k_two_line_height),
						  Qt::TextWordWrap, m_text->text());
	m_statusLabel->move(bounds.width() + 49, (height() - m_statusLabel->height()) / 2);
	m_statusLabel->setVisible(isNew);
}

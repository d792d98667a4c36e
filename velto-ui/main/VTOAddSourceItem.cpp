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
	return source_icon_key_for_type(obs_source_get_icon_type(id.toUtf8().constData())).toLower();
}

VTOAddSourceItem::VTOAddSourceItem(const QString &id, const QString &displayName, bool, QWidget *parent)
	: QPushButton(parent), m_id(id), m_displayName(displayName)
{
	const bool isNew = source_type_is_new(id);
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

void VTOAddSourceItem::updateItemLayout(bool isNew, bool checked)
{
	m_textLayout->setContentsMargins(0, 0, isNew ? m_statusLabel->width() + 5 : 5, 0);
	// The room the label gets once the sheets and the icon have theirs: a
	// reckoned room was a few pixels wider, and a name that filled it was cut.
	m_text->ensurePolished();
	m_icon->ensurePolished();
	ensurePolished();
	m_text->setWordWrap(true);
	m_layout->activate();
	const int available = m_text->contentsRect().width() - (checked ? 5 : 0);
	const QFontMetrics metrics(m_text->font());
	if (metrics.horizontalAdvance(m_text->text()) > available) {
		m_text->setWordWrap(true);
		setFixedHeight(k_two_line_height);
	} else {
		m_text->setWordWrap(false);
		setFixedHeight(k_one_line_height);
	}
	const QRect bounds = metrics.boundingRect(QRect(0, 0, std::max(available, 1), k_two_line_height),
						  Qt::TextWordWrap, m_text->text());
	m_statusLabel->move(bounds.width() + 49, (height() - m_statusLabel->height()) / 2);
	m_statusLabel->setVisible(isNew);
}

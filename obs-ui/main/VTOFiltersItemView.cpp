/*
 * Shows one filter as a list row and keeps the row and the source in step. The check box writes to
 * the source; the source's signals come back through static handlers, which invoke slots by name
 * to update the widgets. The delegate paints the list's items and, while doing so, pushes the
 * selected state into the row widget, which restyles its name label. Removal, selection and the
 * menu are only announced as signals.
 */
#include "VTOFiltersItemView.h"

#include <libjournal/journal.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCheckBox>
#include <QCursor>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

namespace {
constexpr const char *k_module = "main/filters";
} // namespace

// Takes its own reference to the filter, so the source stays valid for the row whatever the caller
// does with its pointer.
VTOFiltersItemView::VTOFiltersItemView(obs_source_t *filter_, QWidget *parent)
	: QWidget(parent), ui(std::make_unique<Form>()), filter(obs_source_get_ref(filter_))
{
	// Connected before the name and the enabled state are read: a change made on another thread in
	// between is not lost, but arrives as a queued call once the row is built.
	signal_handler_t *handler = obs_source_get_signal_handler(filter);
	enableSignal.Connect(handler, "enable", &VTOFiltersItemView::OnEnableSignal, this);
	renameSignal.Connect(handler, "rename", &VTOFiltersItemView::OnRenameSignal, this);
	async = (obs_source_get_output_flags(filter) & OBS_SOURCE_ASYNC) != 0;

	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOFiltersItemView"));
	resize(373, 36);
	ui->horizontalLayout = new QHBoxLayout(this);
	ui->horizontalLayout->setSpacing(6);
	ui->horizontalLayout->setContentsMargins(20, 0, 10, 0);
	ui->nameLabel = new QLabel(this);
	ui->nameLabel->setObjectName(QStringLiteral("nameLabel"));
	ui->visibleButton = new QCheckBox(this);
	ui->visibleButton->setObjectName(QStringLiteral("visibleButton"));
	ui->advButton = new QPushButton(this);
	ui->advButton->setObjectName(QStringLiteral("advButton"));
	ui->horizontalLayout->addWidget(ui->nameLabel);
	ui->horizontalLayout->addWidget(ui->visibleButton);
	ui->horizontalLayout->addWidget(ui->advButton);
	setWindowTitle(QStringLiteral("Form"));

	// Both stay hidden until the pointer enters the row; see enterEvent and leaveEvent.
	ui->visibleButton->hide();
	ui->advButton->hide();
	ui->visibleButton->setProperty("visibilityCheckBox", true);
	setProperty("showHandCursor", true);
	setContentsMargins(0, 0, 0, 0);
	vto_add_css(this, {QStringLiteral("OBSBasicFilters"), QStringLiteral("VisibilityCheckBox")});

	name = QString::fromUtf8(obs_source_get_name(filter));
	UpdateNameLabelStatus();
	// The label has not been laid out yet; its later Resize event cuts the name again to the real
	// width.
	RenewNameText();

	ui->nameLabel->installEventFilter(this);
	ui->visibleButton->installEventFilter(this);
	ui->advButton->installEventFilter(this);
	ui->visibleButton->setChecked(obs_source_enabled(filter));
	ui->horizontalLayout->setSpacing(6);
	setCursor(Qt::ArrowCursor);
	setProperty("notShowHandCursor", true);

	// Unlike toggled, clicked is not emitted by setChecked, so SourceEnabled can follow the source
	// without writing back to it.
	connect(ui->visibleButton, &QCheckBox::clicked, this, &VTOFiltersItemView::OnVisibilityButtonClicked);
	connect(ui->advButton, &QPushButton::clicked, this,
		[this] { emit OnCreateCustomContextMenu(QCursor::pos(), async); });
}

VTOFiltersItemView::~VTOFiltersItemView()
{
	// Frees only the struct of pointers; the widgets are children of the row and go with it.
	// Methods that test ui return early from here on.
	ui.reset();
	// No handler may reach a row that is gone: disconnect before the release.
	renameSignal.Disconnect();
	enableSignal.Disconnect();
	filter = nullptr;
}

// The signal may be raised on another thread. invokeMethod then queues the slot to the row's
// thread, and calls it directly when already there. The slot is looked up by name at run time, so
// its name and argument type must match the strings here.
void VTOFiltersItemView::OnEnableSignal(void *data, calldata_t *params)
{
	const bool enabled = calldata_bool(params, "enabled");
	QMetaObject::invokeMethod(static_cast<VTOFiltersItemView *>(data), "SourceEnabled", Q_ARG(bool, enabled));
}

void VTOFiltersItemView::OnRenameSignal(void *data, calldata_t *params)
{
	// Copied into a QString because the signal's parameters last only for the duration of the
	// handler.
	const QString newName = QString::fromUtf8(calldata_string(params, "new_name"));
	QMetaObject::invokeMethod(static_cast<VTOFiltersItemView *>(data), "SourceRenamed", Q_ARG(QString, newName));
}

void VTOFiltersItemView::SetStatus(QWidget *widget, const char *status)
{
	vto_flush_style(widget, "status", QString::fromLatin1(status));
}

void VTOFiltersItemView::UpdateNameLabelStatus()
{
	if (!ui || !ui->nameLabel)
		return;
	// Gives the style sheet one combined key: a disabled filter in the selected row becomes
	// "invisible.selected".
	const QString status = QStringLiteral("%1.%2").arg(
		obs_source_enabled(filter) ? QStringLiteral("visible") : QStringLiteral("invisible"),
		selected ? QStringLiteral("selected") : QStringLiteral("unselected"));
	vto_flush_style(ui->nameLabel, "status", status);
}

QString VTOFiltersItemView::GetElidedName() const
{
	const QFontMetrics metrics(ui->nameLabel->font());
	const int width = ui->nameLabel->width();
	// With a label 100 px wide, a name measuring 140 px is cut and one measuring exactly 100 px
	// stays whole.
	if (metrics.horizontalAdvance(name) > width)
		return metrics.elidedText(name, Qt::ElideRight, width);
	return name;
}

void VTOFiltersItemView::RenewNameText()
{
	if (!ui || !ui->nameLabel)
		return;
	ui->nameLabel->setText(GetElidedName());
	ui->nameLabel->setToolTip(name);
}

void VTOFiltersItemView::SetSelectedState(bool value)
{
	// The delegate calls this from its paint, so an unchanged value must do nothing: restyling the
	// label asks for a repaint, which would bring the call back again.
	if (value == selected)
		return;
	selected = value;
	UpdateNameLabelStatus();
	RenewNameText();
}

void VTOFiltersItemView::OnVisibilityButtonClicked(bool visible)
{
	const QString step = QStringLiteral("[%1 : %2] visibility button: %3")
				     .arg(QString::fromUtf8(obs_source_get_id(filter)), name,
					  visible ? QStringLiteral("checked") : QStringLiteral("unchecked"));
	vto_ui_step(false, k_module, step.toUtf8().constData(), "Click", __FILE__, __LINE__);
	// Only the source is changed here. Its "enable" signal comes back to SourceEnabled, which
	// updates the name's look.
	obs_source_set_enabled(filter, visible);
}

void VTOFiltersItemView::OnRemoveActionTriggered()
{
	const QString step = name + QStringLiteral(" delete button");
	vto_ui_step(false, k_module, step.toUtf8().constData(), "Click", __FILE__, __LINE__);
	// The row does not remove the filter itself; that is left to whoever is connected.
	emit FilterRemoveTriggered(this);
}

void VTOFiltersItemView::SourceEnabled(bool enabled)
{
	ui->visibleButton->setChecked(enabled);
	UpdateNameLabelStatus();
}

void VTOFiltersItemView::SourceRenamed(QString newName)
{
	name = newName;
	RenewNameText();
}

bool VTOFiltersItemView::eventFilter(QObject *watched, QEvent *event)
{
	// Setting text during a resize would ask for a new layout in the middle of one, so it is
	// posted to the event loop. With the row as context, the call is dropped if the row is
	// destroyed first.
	if (ui && watched == ui->nameLabel && event->type() == QEvent::Resize) {
		QMetaObject::invokeMethod(
			this, [this] { RenewNameText(); }, Qt::QueuedConnection);
		return true;
	}
	if (ui && (watched == ui->visibleButton || watched == ui->advButton) && event->type() == QEvent::MouseMove)
		return true;
	return QWidget::eventFilter(watched, event);
}

void VTOFiltersItemView::mousePressEvent(QMouseEvent *event)
{
	vto_ui_step(false, k_module, name.toUtf8().constData(), "Click", __FILE__, __LINE__);
	SetStatus(this, "pressed");
	emit CurrentItemChanged(this);
	// QWidget's handler ignores the event, so the press goes on to the parent widget after the row
	// has dealt with it.
	QWidget::mousePressEvent(event);
}

void VTOFiltersItemView::mouseReleaseEvent(QMouseEvent *event)
{
	SetStatus(this, "hover");
	QWidget::mouseReleaseEvent(event);
}

void VTOFiltersItemView::mouseDoubleClickEvent(QMouseEvent *event)
{
	vto_ui_step(false, k_module, name.toUtf8().constData(), "DbClick", __FILE__, __LINE__);
	emit CurrentItemChanged(this);
	// QWidget's own handling would run the press handler again: a double
	// click emits once more, not twice.
	event->ignore();
}

void VTOFiltersItemView::enterEvent(QEnterEvent *event)
{
	ui->visibleButton->show();
	ui->advButton->show();
	SetStatus(this, "hover");
	QWidget::enterEvent(event);
}

void VTOFiltersItemView::leaveEvent(QEvent *event)
{
	SetStatus(this, "normal");
	ui->visibleButton->hide();
	ui->advButton->hide();
	QWidget::leaveEvent(event);
}

void VTOFiltersItemView::contextMenuEvent(QContextMenuEvent *event)
{
	QWidget::contextMenuEvent(event);
}

VTOFiltersItemDelegate::VTOFiltersItemDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void VTOFiltersItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
	// Set before the base call, which resolves an item's own font, if it has one, against this
	// bold one.
	option->font.setWeight(QFont::Bold);
	QStyledItemDelegate::initStyleOption(option, index);
}

void VTOFiltersItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
				   const QModelIndex &index) const
{
	QStyledItemDelegate::paint(painter, option, index);
	// The delegate's parent has to be the QListWidget itself; with another parent the rows are not
	// told about selection.
	auto *list = qobject_cast<QListWidget *>(parent());
	if (!list)
		return;
	// An item without a row widget gives null here and is only painted.
	if (auto *row = qobject_cast<VTOFiltersItemView *>(list->itemWidget(list->item(index.row()))))
		row->SetSelectedState(option.state & QStyle::State_Selected);
}

QWidget *VTOFiltersItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
					      const QModelIndex &index) const
{
	auto *editor = new QLineEdit(parent);
	editor->setAlignment(Qt::AlignVCenter);
	editor->setText(index.model() ? index.data(Qt::DisplayRole).toString() : QString());
	editor->selectAll();
	QListWidget *list = nullptr;
	// The editor's parent is usually the view's viewport, so the list is found by walking up from
	// it; 210 is the width when there is no list.
	for (QWidget *w = parent; w && !list; w = w->parentWidget())
		list = qobject_cast<QListWidget *>(w);
	editor->setFixedWidth(list ? list->width() : 210);
	return editor;
}

bool VTOFiltersItemDelegate::eventFilter(QObject *watched, QEvent *event)
{
	if (!watched)
		return false;
	if (event->type() == QEvent::KeyPress) {
		const int key = static_cast<QKeyEvent *>(event)->key();
		// The base filter would commit the edit and move to the next or previous item; returning
		// false gives the key to the editor instead.
		if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
			return false;
	}
	return QStyledItemDelegate::eventFilter(watched, event);
}

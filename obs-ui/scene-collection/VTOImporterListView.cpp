/*
 * Shows import candidates as rows of real widgets over a small list model. The model holds the
 * data, including the ticks, and after each new list has the view build one item widget per row. A
 * click on a checkbox travels from the item to the view, which stores it in the model and then
 * emits DataChanged. Counts and candidate lists are read from the model, never from the
 * checkboxes.
 */
#include "VTOImporterListView.h"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOCommonScrollBar.h>
#include <libwidgetkit/VTOLabel.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCheckBox>
#include <QHBoxLayout>

VTOImporterModel::VTOImporterModel(VTOImporterListView *owner) : QAbstractListModel(owner), view(owner) {}

// The list is flat: a valid parent is a row, and rows have no children.
int VTOImporterModel::rowCount(const QModelIndex &parent) const
{
	return parent.isValid() ? 0 : int(rows.size());
}

QVariant VTOImporterModel::data(const QModelIndex &index, int role) const
{
	if (index.row() < 0 || index.row() >= rows.size())
		return {};
	const ImportCandidate &row = rows[index.row()];
	switch (role) {
	case CandidatePathRole:
		return row.path;
	case CandidateProgramRole:
		return row.program;
	case CandidateNameRole:
		return row.name;
	case CandidateSelectedRole:
		return row.selected;
	// Any other role yields an invalid QVariant, so the model supplies nothing for it; the visible
	// text comes from the item widgets.
	default:
		return {};
	}
}

// Emits no dataChanged: a tick comes from the checkbox, which already shows it. A change made from
// elsewhere would not reach the row's widget.
bool VTOImporterModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
	if (index.row() < 0 || index.row() >= rows.size())
		return false;
	ImportCandidate &row = rows[index.row()];
	switch (role) {
	case CandidatePathRole:
		row.path = value.toString();
		break;
	case CandidateProgramRole:
		row.program = value.toString();
		break;
	case CandidateNameRole:
		row.name = value.toString();
		break;
	case CandidateSelectedRole:
		// A value that cannot become a bool clears the tick; an int 1 sets it, the string "false"
		// clears it.
		row.selected =
			value.typeId() == QMetaType::Bool ? value.toBool() : value.canConvert<bool>() && value.toBool();
		break;
	default:
		break;
	}
	return true;
}

Qt::ItemFlags VTOImporterModel::flags(const QModelIndex &) const
{
	// Rows can be neither selected nor edited through the view; input goes to the checkbox in the
	// row's widget.
	return Qt::NoItemFlags;
}

void VTOImporterModel::setCandidates(const QList<ImportCandidate> &list)
{
	beginResetModel();
	rows = list;
	endResetModel();
	// Must follow endResetModel(): a reset makes the view discard its index widgets, so any built
	// earlier would be lost.
	if (view)
		view->createItemWidgets();
}

VTOImporterItem::VTOImporterItem(const QString &name, const QString &path, const QString &program, bool selected,
				 QWidget *parent)
	: QFrame(parent), filePath(path), name(name), program(program)
{
	setObjectName(QStringLiteral("VTOImporterItem"));
	setWindowTitle(QStringLiteral("VTOImporterItem"));
	horizontalLayout = new QHBoxLayout(this);
	horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
	horizontalLayout->setSpacing(9);
	horizontalLayout->setContentsMargins(0, 0, 0, 0);
	selectCheckBox = new QCheckBox(this);
	selectCheckBox->setObjectName(QStringLiteral("selectCheckBox"));
	horizontalLayout->addWidget(selectCheckBox);
	nameLabel = new VTOLabel(this, true);
	nameLabel->setObjectName(QStringLiteral("nameLabel"));
	horizontalLayout->addWidget(nameLabel);
	programLabel = new VTOLabel(this, true);
	programLabel->setObjectName(QStringLiteral("programLabel"));
	horizontalLayout->addWidget(programLabel);
	horizontalLayout->addStretch();

	nameLabel->SetText(name);
	programLabel->SetText(program);
	selectCheckBox->setChecked(selected);
	// Connected after the tick is set, so filling the row says nothing.
	connect(selectCheckBox, &QCheckBox::stateChanged, this,
		[this](int state) { emit CheckedState(state == Qt::Checked); });
}

// The labels get the status as well as the frame, so that style rules can match on each of them.
void VTOImporterItem::setStatus(const QString &status)
{
	for (QWidget *widget :
	     {static_cast<QWidget *>(nameLabel), static_cast<QWidget *>(programLabel), static_cast<QWidget *>(this)})
		vto_flush_style(widget, "status", status);
}

void VTOImporterItem::enterEvent(QEnterEvent *event)
{
	setStatus(QStringLiteral("hover"));
	QFrame::enterEvent(event);
}

// Moving onto the checkbox or a label inside the row sends the row no leave event, so it stays in
// "hover" until the pointer leaves it altogether.
void VTOImporterItem::leaveEvent(QEvent *event)
{
	setStatus(QStringLiteral("normal"));
	QFrame::leaveEvent(event);
}

VTOImporterListView::VTOImporterListView(QWidget *parent) : QListView(parent), listModel(new VTOImporterModel(this))
{
	setModel(listModel);
	auto *bar = new VTOCommonScrollBar(this);
	setVerticalScrollBar(bar);
	setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
	// Once the application is exiting the signal is held back, and the dialog's margins stay as
	// they are.
	connect(bar, &VTOCommonScrollBar::isShowScrollBar, this, [this](bool shown) {
		if (!vto_get_app_exiting())
			emit ScrollBarShow(shown);
	});
}

void VTOImporterListView::setCandidates(const QList<ImportCandidate> &list)
{
	listModel->setCandidates(list);
}

QList<ImportCandidate> VTOImporterListView::candidates() const
{
	return listModel->candidates();
}

int VTOImporterListView::tickedCount() const
{
	int count = 0;
	for (const ImportCandidate &candidate : listModel->candidates())
		count += candidate.selected ? 1 : 0;
	return count;
}

// Null when the row is out of range or has no widget: the index is then invalid or yields no
// widget, and the cast passes null on.
VTOImporterItem *VTOImporterListView::itemAt(int row) const
{
	return qobject_cast<VTOImporterItem *>(indexWidget(listModel->index(row)));
}

// Expects a freshly reset view. The view takes ownership of each item through setIndexWidget().
void VTOImporterListView::createItemWidgets()
{
	const QList<ImportCandidate> &rows = listModel->candidates();
	for (int row = 0; row < rows.size(); ++row) {
		const ImportCandidate &candidate = rows[row];
		auto *item = new VTOImporterItem(candidate.name, candidate.path, candidate.program, candidate.selected,
						 this);
		const QModelIndex index = listModel->index(row);
		setIndexWidget(index, item);
		// The captured row stays right because rows change only as a whole list, together with
		// their widgets. The model is updated before DataChanged goes out, since the dialog
		// answers by calling tickedCount(): ticking row 2 as the first one must already give 1.
		connect(item, &VTOImporterItem::CheckedState, this, [this, row](bool checked) {
			listModel->setData(listModel->index(row), checked, VTOImporterModel::CandidateSelectedRole);
			emit DataChanged();
		});
	}
}

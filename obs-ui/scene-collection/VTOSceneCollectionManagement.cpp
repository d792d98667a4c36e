/*
 * Runs the popup that lists the collections as plain text rows above a footer leading to the full
 * view. Changes to the collections are passed on to the inner list, whose rows handle switching
 * themselves. The popup adds the text form, a single highlighted row, the footer's look and a size
 * derived from the row count.
 */
#include "VTOSceneCollectionManagement.h"

#include "VTOSceneCollectionListView.h"
#include "locale.hpp"

#include <libjournal/journal.h>
#include <libwidgetkit/VTOLabel.h>
#include <libwidgetkit/VTOStyle.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int k_popup_width = 198;

} // namespace

VTOSceneCollectionManagement::VTOSceneCollectionManagement(QWidget *parent)
	: QFrame(parent), list(new VTOSceneCollectionListView(this)), buttonFrame(new QFrame(this)),
	  managementLabel(new VTOLabel(buttonFrame)), goBtn(new QPushButton(buttonFrame))
{
	setObjectName(QStringLiteral("VTOSceneCollectionManagement"));
	setFocusPolicy(Qt::ClickFocus);
	list->setObjectName(QStringLiteral("listview"));
	list->setFrameShape(QFrame::NoFrame);
	list->setLineWidth(0);
	list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
	// Popup rows switch on a press; they are never dragged.
	list->SetDropEnabled(false);

	buttonFrame->setObjectName(QStringLiteral("buttonFrame"));
	buttonFrame->setFrameShape(QFrame::NoFrame);
	buttonFrame->setFrameShadow(QFrame::Raised);
	managementLabel->setObjectName(QStringLiteral("managementLabel"));
	managementLabel->setText(lookup_text("Scene.Collection.View.Management"));
	goBtn->setObjectName(QStringLiteral("goBtn"));
	auto *footerLayout = new QHBoxLayout(buttonFrame);
	footerLayout->setSpacing(6);
	footerLayout->setContentsMargins(12, 0, 12, 0);
	// The stretch gives the label all spare width and keeps the button at the right.
	footerLayout->addWidget(managementLabel, 1);
	footerLayout->addWidget(goBtn);

	auto *layout = new QVBoxLayout(this);
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->addWidget(list);
	layout->addWidget(buttonFrame);

	// The footer is a plain frame without click or hover signals, so its events are watched in
	// eventFilter.
	buttonFrame->installEventFilter(this);
	installEventFilter(this);
	vto_add_css(this, {QStringLiteral("VTOSceneCollectionManagement")});
	// Connected signal to signal: the button and a press on the frame around it both end in
	// ShowSceneCollectionView.
	connect(goBtn, &QPushButton::clicked, this, &VTOSceneCollectionManagement::ShowSceneCollectionView);
	connect(list, &VTOSceneCollectionListView::TriggerEventEvent, this,
		&VTOSceneCollectionManagement::OnTriggerEnterEvent);
}

bool VTOSceneCollectionManagement::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == buttonFrame) {
		switch (event->type()) {
		case QEvent::Enter:
			vto_flush_style(buttonFrame, "status", QStringLiteral("hover"));
			break;
		case QEvent::Leave:
			vto_flush_style(buttonFrame, "status", QStringLiteral("normal"));
			break;
		case QEvent::MouseButtonPress:
			if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
				// This look stays until the next enter or leave, as the release is not handled.
				vto_flush_style(buttonFrame, "status", QStringLiteral("clicked"));
				vto_ui_step(false, "main/scene-collection", "scene set manager",
					    "Mouse Left Button Click", __FILE__, __LINE__);
				emit ShowSceneCollectionView();
			}
			break;
		default:
			break;
		}
	}
	// The event is only observed; the base class result lets it continue to the frame.
	return QFrame::eventFilter(watched, event);
}

// Keeps the highlight on one row at most. It takes the first record with this name and path,
// clears the flag on all others, and lets UpdateItemWidgets carry the flags to the rows. Without a
// match, entered stays -1 and no row is highlighted.
void VTOSceneCollectionManagement::OnTriggerEnterEvent(const QString &name, const QString &path)
{
	VTOSceneCollectionModel *model = list->model();
	int entered = -1;
	for (int row = 0; row < model->rowCount() && entered < 0; ++row)
		if (model->at(row).sameCollection(name, path))
			entered = row;
	for (int row = 0; row < model->rowCount(); ++row)
		model->at(row).enter = row == entered;
	list->UpdateItemWidgets();
}

void VTOSceneCollectionManagement::SetSceneCollectionList(const VTOSceneCollectionList &records)
{
	VTOSceneCollectionList textRows = records;
	for (VTOSceneCollectionData &record : textRows) {
		// Must be set before SetDatas, which creates the widgets, because a row cannot change its
		// form later. The caller's list is untouched, as this works on a copy.
		record.textMode = true;
		record.enter = false;
	}
	list->SetDatas(textRows);
}

void VTOSceneCollectionManagement::SetCurrentSceneCollectionItem(const QString &name, const QString &path)
{
	list->SetCurrentData(name, path);
}

void VTOSceneCollectionManagement::AddSceneCollectionItem(const QString &name, const QString &path)
{
	// The flags keep their defaults, so the new row is not current until
	// SetCurrentSceneCollectionItem names it.
	VTOSceneCollectionData record;
	record.name = name;
	record.path = path;
	record.textMode = true;
	list->InsertFront(record);
}

void VTOSceneCollectionManagement::RemoveSceneCollectionItem(const QString &name, const QString &path)
{
	list->RemoveData(name, path);
}

void VTOSceneCollectionManagement::RenameSceneCollectionItem(const QString &oldName, const QString &oldPath,
							     const QString &newName, const QString &newPath)
{
	// An empty new name or path leaves the old entry as it is.
	if (newName.isEmpty() || newPath.isEmpty())
		return;
	list->RenameData(oldName, oldPath, newName, newPath);
}

void VTOSceneCollectionManagement::ResizeToRows(int rows)
{
	// With one collection the list holds exactly one row above the footer.
	vto_flush_style(list, "fixed", rows == 2);
	// The footer counts as one of the rows: one collection means rows = 2 and a height of 2 * 40 +
	// 3 = 83, four collections mean 5 and 203.
	setFixedSize(k_popup_width, rows * VTOSceneCollectionListView::k_row_height + 3);
}

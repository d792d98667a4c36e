/*
 * Builds one scene tile: a fixed picture with a name row under it in the grid methods, or a text
 * row in its place in the text method. Parts are made late, rows at the first show or rename,
 * editors and rename buttons at the first rename or hover, so their pointers may be null. The tile
 * keeps the name, method, current flag and badge itself, and a row made later copies them. The
 * picture's clicks and finished captures come back as signals; a rename ends through the event
 * filter, and a drag in grid waits for a captured image.
 */
#include "VTOSceneItemView.h"
#include "app-access.hpp"

#include "VTOSceneDisplay.h"
#include "VTOScrollAreaContent.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "obs-app.hpp"
#include "platform-helpers.hpp"
#include "window-basic-main.hpp"

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOStyle.h>

#include <obs-frontend-api.h>
#include <util/config-file.h>

#include <QApplication>
#include <QDrag>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <string>

namespace {

constexpr const char *k_module = "main/scene";

const char *badge_style_value(int badge)
{
	// Values for the "badge_type" style property of the text row's badge. An unknown badge, or
	// none, gives an empty string rather than null, so the result can go straight into a QString.
	switch (badge) {
	case SceneBadgeEdit:
		return "edit";
	case SceneBadgeLive:
		return "live";
	case SceneBadgeRecord:
		return "record";
	case SceneBadgeRehearsal:
		return "rehearsal";
	case SceneBadgeNormal:
		return "normal";
	default:
		return "";
	}
}

// Picture of the badge for the drag pixmap. Rehearsal and normal share the "off" picture. Null
// means there is no badge to draw, which PaintDragPixmap tests before it looks for the file.
const char *badge_image_file(int badge)
{
	switch (badge) {
	case SceneBadgeEdit:
		return "images/ic-badge-edit.png";
	case SceneBadgeLive:
		return "images/ic-badge-live-on.png";
	case SceneBadgeRecord:
		return "images/ic-badge-rec-on.png";
	case SceneBadgeRehearsal:
	case SceneBadgeNormal:
		return "images/ic-badge-live-off.png";
	default:
		return nullptr;
	}
}

// The frontend hands out an untyped pointer. It may be null, so callers test it before use.
OBSBasic *frontend_main_window()
{
	return static_cast<OBSBasic *>(obs_frontend_get_main_window());
}

void flush(QWidget *widget, const char *property, const QVariant &value)
{
	vto_flush_style(widget, property, value);
}

// Keys that end a rename and keep the text. Tab and Backtab count too, since they would otherwise
// move the focus away from the editor.
bool is_commit_key(int key)
{
	return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Qt gives every widget made beside a native one a native window of its own,
// so that it can be stacked over it. The name row and the text row never
// overlap the picture: each native window is X round trips for every tile
// made, shown or moved.
class AlienSiblings {
public:
	// The old value is read before the body sets the attribute, so guards can nest: when
	// ApplyDisplayMethod calls MakeGridRow, the inner guard puts back true and the outer one the
	// value from before both. The attribute is application wide, so a guard should live only as
	// long as the widgets are being made.
	AlienSiblings() : previous(QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings))
	{
		QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
	}
	~AlienSiblings() { QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, previous); }
	AlienSiblings(const AlienSiblings &) = delete;
	AlienSiblings &operator=(const AlienSiblings &) = delete;

private:
	const bool previous;
};

// Shows a part of the tile hidden before. One never hidden shows with its
// tile anyway: showing it while the tile is being built would polish it,
// style sheet and all, before its tile is even placed.
void reveal(QWidget *part)
{
	// isHidden() is also true of a child that was just made, so the attribute picks out those
	// hidden by a call. A new child of a parent already on screen has missed that parent's show
	// and needs its own.
	if (part->isHidden() &&
	    (part->testAttribute(Qt::WA_WState_ExplicitShowHide) || part->parentWidget()->isVisible()))
		part->show();
}

} // namespace

VTOSceneItemView::VTOSceneItemView(const QString &name_, OBSScene scene_, DisplayMethod method, QWidget *parent)
	: QWidget(parent), scene(scene_), name(name_)
{
	const AlienSiblings alien;

	resize(437, 288);
	// The least height is the 112 of the picture plus 40 for the name row; that row's margins of 8
	// and 15 leave 17 for the label.
	setMinimumSize(112, 152);
	setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
	setAutoFillBackground(false);
	setProperty("checkable", true);
	setProperty("autoRepeat", false);
	setProperty("autoExclusive", true);
	setWindowTitle(tr("Form"));

	verticalLayout = new QVBoxLayout(this);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(0);
	verticalLayout->setContentsMargins(0, 0, 0, 0);

	display = new VTOSceneDisplay(this);
	display->setObjectName(QStringLiteral("display"));
	display->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	// The fixed size wins over the expanding policy: the layout can widen the tile but not the
	// picture.
	display->setFixedSize(112, 112);
	verticalLayout->addWidget(display);

	setAcceptDrops(true);
	setProperty("showHandCursor", true);
	// close() deletes the tile, so it has to be made with new, and no pointer to it may be used
	// after closing.
	setAttribute(Qt::WA_DeleteOnClose);

	display->SetScene(scene);
	// Makes only the row of this method: the other one waits for a change
	// of method, which most collections never see.
	ApplyDisplayMethod(method);
	// Only studio mode gives a badge; a tile made outside it has none, and
	// studio mode coming on refreshes every tile's.
	if (OBSBasic *main = frontend_main_window(); main && main->IsPreviewProgramMode())
		QueueBadgeRefresh();

	connect(this, &VTOSceneItemView::CurrentItemChanged, this, &VTOSceneItemView::OnCurrentItemChanged);
	connect(display, &VTOSceneDisplay::DeleteBtnClicked, this, &VTOSceneItemView::OnDeleteButtonClicked);
	connect(display, &VTOSceneDisplay::MouseLeftButtonClicked, this, &VTOSceneItemView::OnMouseButtonClicked);
	connect(display, &VTOSceneDisplay::CaptureImageFinishedSignal, this, &VTOSceneItemView::OnCaptureImageFinished);
}

VTOSceneItemView::~VTOSceneItemView() = default;

// Makes the row once; later calls return at once. Whatever was set before, the name and the
// current flag, is copied in here, because the setters skip a row that does not exist.
void VTOSceneItemView::MakeGridRow()
{
	if (editWidget)
		return;
	const AlienSiblings alien;
	editWidget = new QFrame(this);
	editWidget->setObjectName(QStringLiteral("editWidget"));
	horizontalLayout = new QHBoxLayout(editWidget);
	horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
	horizontalLayout->setSpacing(0);
	horizontalLayout->setContentsMargins(0, 8, 0, 15);
	nameLabel = new QLabel(editWidget);
	nameLabel->setObjectName(QStringLiteral("nameLabel"));
	nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	horizontalLayout->addWidget(nameLabel);
	// The editors and the rename buttons come with the first rename or
	// hover: a collection of hundreds of scenes rarely needs any, and each
	// one made and styled up front costs every tile of it.
	horizontalLayout->addItem(new QSpacerItem(4, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
	// Placed by the index of the picture, not appended: if the text row was made first, the order
	// still becomes picture, name row, text row.
	verticalLayout->insertWidget(verticalLayout->indexOf(display) + 1, editWidget);
	// Read when the row is first polished: no restyle needed.
	if (currentFlag) {
		editWidget->setProperty("enter", true);
		nameLabel->setProperty("enter", true);
	}
	nameLabel->setToolTip(name);
	// Elided once laid out: its resize asks for it.
	nameLabel->setText(name);
	// The filter brings the resizes that elide the name, and holds back polishing while the tile
	// is out of view.
	editWidget->installEventFilter(this);
	nameLabel->installEventFilter(this);
}

// Counterpart of MakeGridRow for the text method, also made once. It takes the badge from
// badgeType, which RefreshSceneBadge stores even while there is no label to show it.
void VTOSceneItemView::MakeTextRow()
{
	if (listFrame)
		return;
	const AlienSiblings alien;
	listFrame = new QFrame(this);
	listFrame->setObjectName(QStringLiteral("listFrame"));
	listFrame->setFrameShape(QFrame::NoFrame);
	listFrame->setFrameShadow(QFrame::Raised);
	horizontalLayout_3 = new QHBoxLayout(listFrame);
	horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
	horizontalLayout_3->setSpacing(6);
	horizontalLayout_3->setContentsMargins(20, 0, 20, 0);
	label_badge = new QLabel(listFrame);
	label_badge->setObjectName(QStringLiteral("label_badge"));
	// The badge set before the row was made; read when it is first polished.
	if (badgeType == SceneBadgeNone)
		label_badge->hide();
	else
		label_badge->setProperty("badge_type", QString::fromLatin1(badge_style_value(badgeType)));
	horizontalLayout_3->addWidget(label_badge);
	label = new QLabel(listFrame);
	label->setObjectName(QStringLiteral("label"));
	horizontalLayout_3->addWidget(label);
	verticalLayout->addWidget(listFrame);
	if (currentFlag)
		label->setProperty("clicked", true);
	label->setToolTip(name);
	label->setText(name);
	for (QWidget *part : std::initializer_list<QWidget *>{listFrame, label_badge, label})
		part->installEventFilter(this);
}

// The editor goes right after the label it stands in for, so the row does not shift when one is
// hidden and the other shown. Its keys and loss of focus reach the tile through the event filter,
// which is what ends a rename.
QLineEdit *VTOSceneItemView::MakeEditor(QFrame *row, QHBoxLayout *rowLayout, QLabel *after, const char *objectName)
{
	const AlienSiblings alien;
	auto *editor = new QLineEdit(row);
	editor->setObjectName(QLatin1String(objectName));
	// Hidden by a call, since a child never hidden would appear together with its row.
	editor->hide();
	rowLayout->insertWidget(rowLayout->indexOf(after) + 1, editor);
	editor->installEventFilter(this);
	return editor;
}

// Makes the button for either row, hidden until the tile is hovered. Both buttons lead to the same
// slot, which picks the editor by the display method.
QPushButton *VTOSceneItemView::MakeRenameButton(QFrame *row, QHBoxLayout *rowLayout, const char *objectName)
{
	const AlienSiblings alien;
	auto *button = new QPushButton(row);
	button->setObjectName(QLatin1String(objectName));
	button->hide();
	rowLayout->addWidget(button);
	button->installEventFilter(this);
	connect(button, &QPushButton::clicked, this, &VTOSceneItemView::OnModifyButtonClicked);
	return button;
}

// Made on first use. The grid row must exist by then, as the editor is put into its frame and
// layout; OnRenameOperation sees to that.
QLineEdit *VTOSceneItemView::NameEditor()
{
	if (!nameLineEdit)
		nameLineEdit = MakeEditor(editWidget, horizontalLayout, nameLabel, "nameLineEdit");
	return nameLineEdit;
}

QLineEdit *VTOSceneItemView::TextEditor()
{
	if (!lineEdit)
		lineEdit = MakeEditor(listFrame, horizontalLayout_3, label, "lineEdit");
	return lineEdit;
}

// Made on first use, like the editors, and only valid after MakeGridRow. Code that merely hides or
// restyles the button tests modifyBtn instead, so as not to create it.
QPushButton *VTOSceneItemView::ModifyButton()
{
	if (!modifyBtn)
		modifyBtn = MakeRenameButton(editWidget, horizontalLayout, "modifyBtn");
	return modifyBtn;
}

QPushButton *VTOSceneItemView::RenameButton()
{
	if (!renameBtn)
		renameBtn = MakeRenameButton(listFrame, horizontalLayout_3, "renameBtn");
	return renameBtn;
}

QString VTOSceneItemView::getName() const
{
	return name;
}

OBSScene VTOSceneItemView::getScene() const
{
	return scene;
}

bool VTOSceneItemView::GetCurrentFlag() const
{
	return currentFlag;
}

// An unchanged state does nothing, which spares the restyling and the badge refresh. The flag is
// stored before the signal goes out, so that listeners asking GetCurrentFlag get the new value.
void VTOSceneItemView::SetCurrentFlag(bool state)
{
	if (state == currentFlag)
		return;
	currentFlag = state;
	display->SetCurrentFlag(state);
	emit CurrentItemChanged(state);
	QueueBadgeRefresh();
}

void VTOSceneItemView::QueueBadgeRefresh()
{
	vto_async_call(this, [this]() { RefreshSceneBadge(); });
}

// Shortens the name to the width of the given label in its own font. A name 90 pixels wide in a
// label of 60 is cut to fit with an ellipsis at its right; at 60 or less it is returned whole, as
// it is when there is no label yet.
QString VTOSceneItemView::ElidedName(const QLabel *reference) const
{
	if (!reference)
		return name;
	const QFontMetrics metrics(reference->font());
	if (metrics.horizontalAdvance(name) > reference->width())
		return metrics.elidedText(name, Qt::ElideRight, reference->width());
	return name;
}

QString VTOSceneItemView::ElidedName() const
{
	return ElidedName(IsGrid() ? nameLabel : label);
}

// Both rows get the text measured against the label of the current method. A row of the other
// method is measured again when it is resized while in use.
void VTOSceneItemView::UpdateLabelTexts()
{
	const QString text = ElidedName();
	for (QLabel *row : {nameLabel, label})
		if (row)
			row->setText(text);
}

// Changes the tile's copy of the name and its labels, not the scene's source. The tooltip keeps
// the full name, since the label may show it cut. The name must be stored first because the
// eliding reads it.
void VTOSceneItemView::SetName(const QString &newName)
{
	name = newName;
	for (QLabel *row : {nameLabel, label})
		if (row)
			row->setToolTip(name);
	UpdateLabelTexts();
}

void VTOSceneItemView::SetSceneDisplayMethod(DisplayMethod method)
{
	ApplyDisplayMethod(method);
	// RefreshSceneBadge updates only the part of the method in use, so after a switch the other
	// part may still show an older badge.
	QueueBadgeRefresh();
}

// Swaps the parts shown without touching the badge, which is why the constructor can use it and
// decide about the badge itself. The rows hidden here are kept for a later switch back.
void VTOSceneItemView::ApplyDisplayMethod(DisplayMethod method)
{
	const AlienSiblings alien;
	display->SetDisplayMethod(method);
	displayMethod = method;
	if (IsGrid()) {
		if (listFrame)
			listFrame->hide();
		reveal(display);
	} else {
		display->hide();
		if (editWidget)
			editWidget->hide();
	}
	MakeRowOfMethod();
}

// Does nothing until rowsWanted is set by the first show or by a rename, so a change of method on
// a tile never shown makes no widgets.
void VTOSceneItemView::MakeRowOfMethod()
{
	if (!rowsWanted)
		return;
	if (IsGrid()) {
		MakeGridRow();
		reveal(editWidget);
	} else {
		MakeTextRow();
		reveal(listFrame);
	}
}

// The row is made before the base class shows the tile, so that it is laid out and shown together
// with it rather than added to a tile already on screen.
void VTOSceneItemView::setVisible(bool visible)
{
	if (visible && !rowsWanted) {
		rowsWanted = true;
		MakeRowOfMethod();
	}
	QWidget::setVisible(visible);
}

// Works out the badge from scratch; outside studio mode it is none. With scene A in the preview
// and B on program, A gets the edit badge and B the one of the output state; if A is both, it gets
// the output state's.
void VTOSceneItemView::RefreshSceneBadge()
{
	int badge = SceneBadgeNone;
	OBSBasic *main = frontend_main_window();
	if (main && main->IsPreviewProgramMode()) {
		VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
		const bool living = store->isLiving();
		const bool rehearsal = store->isRehearsal();
		const bool recording = store->isRecording();
		OBSSceneAutoRelease current = main->GetCurrentScene();
		OBSSource program = main->GetProgramSource();
		obs_source_t *mine = obs_scene_get_source(scene);
		obs_source_t *currentSource = obs_scene_get_source(current);

		// The order decides when several states hold. Living without rehearsal wins; a rehearsal
		// that is also being recorded shows the record badge, and the rehearsal one only when
		// nothing is recorded.
		auto onProgram = [&]() {
			if (living && !rehearsal)
				return int(SceneBadgeLive);
			if (recording)
				return int(SceneBadgeRecord);
			if (rehearsal)
				return int(SceneBadgeRehearsal);
			return int(SceneBadgeNormal);
		};
		if (mine && mine == currentSource)
			badge = mine != program.Get() ? int(SceneBadgeEdit) : onProgram();
		else if (mine && mine == program.Get())
			badge = onProgram();
	}

	if (IsGrid()) {
		display->SetBadgeType(badge);
	} else if (!label_badge) {
		// The text row takes it when it is made.
	} else if (badge == SceneBadgeNone) {
		label_badge->hide();
		vto_flush_style(label_badge);
	} else {
		label_badge->setProperty("badge_type", QString::fromLatin1(badge_style_value(badge)));
		label_badge->show();
		vto_flush_style(label_badge);
	}
	// Stored whichever branch ran: a text row made later and the drag pixmap both read it.
	badgeType = badge;
}

// Brings the picture in line with the method. Both grid methods need the draw callback and differ
// in the refresh flag; the text method hides the picture and takes the callback away, so nothing
// is drawn for it.
void VTOSceneItemView::RefreshSceneThumbnail()
{
	switch (displayMethod) {
	case DisplayMethodThumbnail:
		display->SetRefreshFlag(true);
		display->AddDrawCallback();
		reveal(display);
		break;
	case DisplayMethodRealTime:
		display->SetRefreshFlag(false);
		display->AddDrawCallback();
		reveal(display);
		break;
	case DisplayMethodText:
		display->hide();
		display->RemoveDrawCallback();
		break;
	}
}

// Thumbnail tiles with a display go through RefreshSceneThumbnail, which also installs the draw
// callback. Otherwise the refresh flag ends up false only when rendering is on and the method is
// not the thumbnail one: real time with render on gives false, any method with render off gives
// true.
void VTOSceneItemView::SetRenderFlag(bool render)
{
	display->SetRenderFlag(render);
	if (render && displayMethod == DisplayMethodThumbnail && display->GetDisplay()) {
		display->SetRefreshFlag(true);
		RefreshSceneThumbnail();
		return;
	}
	display->SetRefreshFlag(!(render && displayMethod != DisplayMethodThumbnail));
}

void VTOSceneItemView::showEvent(QShowEvent *event)
{
	// Shown with its parent rather than by a call of its own.
	if (!rowsWanted) {
		rowsWanted = true;
		MakeRowOfMethod();
	}
	QWidget::showEvent(event);
	// The scene list gives its tiles their windows as they come into view;
	// a tile shown anywhere else needs them now.
	if (!qobject_cast<VTOScrollAreaContent *>(parentWidget()))
		EnsureNativeWindows();
}

// Runs once per tile; later calls return at the flag.
void VTOSceneItemView::EnsureNativeWindows()
{
	if (nativeWindows)
		return;
	nativeWindows = true;
	const AlienSiblings alien;
	// The tile's first, so that the picture's is made inside it once
	// rather than made and moved.
	setAttribute(Qt::WA_NativeWindow);
	display->EnsureNativeWindow();
}

void VTOSceneItemView::CreateDisplay()
{
	display->MakeDisplay();
}

void VTOSceneItemView::RefreshDisplay()
{
	display->update();
	display->SyncDisplaySize();
}

void VTOSceneItemView::SetDevicePixelRatio(float ratio)
{
	display->SetDevicePixelRatio(ratio);
}

// The scene given here is kept apart from the one the tile was built with: getScene, the picture
// and the badge go on using the latter.
void VTOSceneItemView::SetData(OBSScene scene_, SceneSignalList connections_)
{
	dataScene = scene_;
	connections = std::move(connections_);
}

// Puts the editor of the current method in place of its label, filled with the full name rather
// than the elided text. A second call while an editor is visible is ignored, so it does not
// overwrite what has been typed.
void VTOSceneItemView::OnRenameOperation()
{
	if ((nameLineEdit && nameLineEdit->isVisible()) || (lineEdit && lineEdit->isVisible()))
		return;
	// A rename may come for a tile never shown: its row is needed now.
	rowsWanted = true;
	MakeRowOfMethod();
	// From here the event filter accepts keys and loss of focus as the end of the rename, and
	// hovering no longer brings up the rename button.
	editFinished = false;
	if (IsGrid()) {
		QLineEdit *editor = NameEditor();
		editor->setContentsMargins(0, 0, 0, 0);
		editor->setAlignment(Qt::AlignLeft);
		editor->setText(name);
		// The editor is still hidden here; Qt remembers the request and gives it the focus once it
		// is shown.
		editor->setFocus(Qt::OtherFocusReason);
		editor->selectAll();
		editor->show();
		nameLabel->hide();
		if (modifyBtn)
			modifyBtn->hide();
	} else {
		flush(listFrame, "enter", false);
		QLineEdit *editor = TextEditor();
		editor->setText(name);
		editor->setFocus(Qt::OtherFocusReason);
		editor->selectAll();
		editor->show();
		label->hide();
		if (renameBtn)
			renameBtn->hide();
	}
}

void VTOSceneItemView::OnCurrentItemChanged(bool state)
{
	// A row not made yet takes the state when it is.
	if (editWidget)
		flush(editWidget, "enter", state);
	if (modifyBtn)
		flush(modifyBtn, "enter", state);
	if (nameLabel)
		flush(nameLabel, "enter", state);
	if (label)
		flush(label, "clicked", state);
}

// Look of the tile under the pointer. The rename button is created by the first hover and held
// back while a rename is going on. On leaving, a current tile in grid keeps its highlighted row
// and only loses the button; in text the highlight goes in any case, as the current state there is
// the label's "clicked" property.
void VTOSceneItemView::ApplyEnterLook(bool enter)
{
	const bool renaming = !editFinished;
	if (enter) {
		if (IsGrid()) {
			flush(editWidget, "enter", true);
			flush(nameLabel, "enter", true);
			if (!renaming) {
				ModifyButton()->show();
				flush(modifyBtn, "enter", true);
			}
		} else if (!renaming) {
			RenameButton()->show();
			flush(renameBtn, "enter", true);
			flush(listFrame, "enter", true);
		}
		return;
	}
	if (IsGrid()) {
		if (modifyBtn)
			modifyBtn->hide();
		if (!currentFlag) {
			flush(editWidget, "enter", false);
			if (modifyBtn)
				flush(modifyBtn, "enter", false);
			flush(nameLabel, "enter", false);
		}
	} else {
		flush(listFrame, "enter", false);
		if (renameBtn) {
			flush(renameBtn, "enter", false);
			renameBtn->hide();
		}
	}
}

void VTOSceneItemView::OnMouseButtonClicked()
{
	emit MouseButtonClicked(this);
}

void VTOSceneItemView::OnModifyButtonClicked()
{
	// The tile opens its editor itself; the signal after it only tells the listeners.
	OnRenameOperation();
	emit ModifyButtonClicked(this);
}

void VTOSceneItemView::OnDeleteButtonClicked()
{
	emit DeleteButtonClicked(this);
}

// Closes the editor and shows the label again, still with the old name: the typed text only goes
// out with the signal, unchecked, and the label changes when SetName is called. Cancelling sends
// nothing.
void VTOSceneItemView::OnFinishingEditName(bool cancel)
{
	// The pointer may have come in during the rename, when the button was held back, so the hover
	// look is applied again. This relies on editFinished being set before the call.
	if (rect().contains(mapFromGlobal(QCursor::pos())))
		ApplyEnterLook(true);
	QLineEdit *editor = IsGrid() ? nameLineEdit : lineEdit;
	if (editor)
		editor->hide();
	if (IsGrid()) {
		nameLabel->setText(ElidedName());
		nameLabel->show();
	} else {
		label->setText(ElidedName());
		label->show();
	}
	// No editor of this method: nothing was typed in it.
	if (!cancel && editor)
		emit FinishingEditName(editor->text(), this);
}

void VTOSceneItemView::SetContentMargins(bool)
{
	if (label)
		label->setText(ElidedName());
}

void VTOSceneItemView::OnCaptureImageFinished(QImage image)
{
	StartDrag(dragStartPoint, image);
}

bool VTOSceneItemView::event(QEvent *event)
{
	// The tile's own polish request, held back for the same reason as those of its parts in
	// eventFilter. Showing a widget polishes it anyway, so dropping the request loses nothing.
	if (event->type() == QEvent::PolishRequest && !isVisible())
		return true;
	return QWidget::event(event);
}

bool VTOSceneItemView::eventFilter(QObject *watched, QEvent *event)
{
	// Qt polishes every new widget on the next turn of the loop. A tile
	// out of view, and so its parts, are polished when first shown: most
	// tiles of a long list never are.
	if (event->type() == QEvent::PolishRequest && !isVisible())
		return true;
	const bool editor = watched == nameLineEdit || watched == lineEdit;
	if (editor && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
		// Set before the call, because hiding the editor takes its focus away: the FocusOut that
		// follows would otherwise count as a commit and send the text just cancelled.
		editFinished = true;
		OnFinishingEditName(true);
		return true;
	}
	if (editor && !editFinished) {
		const bool key = (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
				 is_commit_key(static_cast<QKeyEvent *>(event)->key());
		if (key || event->type() == QEvent::FocusOut) {
			// Set first here too, so the loss of focus caused by hiding the editor does not send
			// the name a second time.
			editFinished = true;
			OnFinishingEditName(false);
			return true;
		}
	}
	if ((watched == nameLabel || watched == label) && event->type() == QEvent::Resize) {
		// Queued rather than done in place, since a new text can change the label's size hint and
		// ask for another layout in the middle of this one. With the tile as context, the call is
		// dropped if the tile is deleted first.
		QMetaObject::invokeMethod(
			this, [this]() { UpdateLabelTexts(); }, Qt::QueuedConnection);
		return true;
	}
	// Moves over the grid name and the rename buttons stop here and never reach the tile, so no
	// drag starts from them. The text row's label is left out, as that row is dragged by its text.
	if ((watched == nameLabel || watched == modifyBtn || watched == renameBtn) &&
	    event->type() == QEvent::MouseMove)
		return true;
	return QWidget::eventFilter(watched, event);
}

void VTOSceneItemView::mousePressEvent(QMouseEvent *event)
{
	if (event->buttons() & Qt::LeftButton) {
		const std::string message =
			QStringLiteral("The user clicks on the scene: %1 by").arg(name).toStdString();
		vto_ui_step(false, k_module, message.c_str(), "Mouse Left Button Click", __FILE__, __LINE__);
		// Kept in the parent's coordinates; mouseMoveEvent maps its position the same way before
		// comparing the two.
		dragStartPoint = mapToParent(event->position().toPoint());
	}
	// In grid the click signal comes from the picture instead, so a press on the name row does not
	// send it.
	if (!IsGrid())
		OnMouseButtonClicked();
	QWidget::mousePressEvent(event);
}

void VTOSceneItemView::mouseDoubleClickEvent(QMouseEvent *event)
{
	if (OBSBasic *main = main_window()) {
		const std::string message =
			QStringLiteral("The user double clicks on the scene: %1 by").arg(name).toStdString();
		vto_ui_step(false, k_module, message.c_str(), "DbClick", __FILE__, __LINE__);
		main->OnScenesItemDoubleClicked();
	}
	QWidget::mouseDoubleClickEvent(event);
}

// Starts a drag once the pointer has gone far enough with the left button down. From (30, 40) to
// (36, 45) is 6 + 5 = 11, enough for a start distance of 10. A start point of (0, 0) is taken as
// no press.
void VTOSceneItemView::mouseMoveEvent(QMouseEvent *event)
{
	QWidget::mouseMoveEvent(event);
	if (dragStartPoint == QPoint(0, 0) || !(event->buttons() & Qt::LeftButton))
		return;
	const QPoint position = mapToParent(event->position().toPoint());
	if ((position - dragStartPoint).manhattanLength() < QApplication::startDragDistance())
		return;
	// The picture is drawn on the graphics thread, so in grid the drag only asks for a capture; it
	// begins in OnCaptureImageFinished when the image arrives. The text row can be grabbed at
	// once.
	if (IsGrid())
		display->SetCaptureRequest(true);
	else
		StartDrag(dragStartPoint, QImage());
}

void VTOSceneItemView::enterEvent(QEnterEvent *event)
{
	ApplyEnterLook(true);
	QWidget::enterEvent(event);
}

void VTOSceneItemView::leaveEvent(QEvent *event)
{
	ApplyEnterLook(false);
	QWidget::leaveEvent(event);
}

void VTOSceneItemView::resizeEvent(QResizeEvent *event)
{
	// The 40 is the text row's left and right margins of 20 each. The resize also leads to the
	// name being elided again.
	if (label)
		label->resize(width() - 40, height());
	display->resize(112, 112);
	QWidget::resizeEvent(event);
}

// Runs the whole drag: exec returns only when it has been dropped or cancelled. A null image means
// the tile itself is grabbed for the pixmap.
void VTOSceneItemView::StartDrag(const QPoint &startPoint, const QImage &image)
{
	if (startPoint.x() < 0 || startPoint.y() < 0)
		return;
	auto *mime = new QMimeData;
	// Tile width and height, then the start point, as text: a 112 x 152 tile pressed at (30, 40)
	// gives "112:152:30:40". A drop target has to read the fields in this order.
	mime->setData(QStringLiteral("sceneItem"), QStringLiteral("%1:%2:%3:%4")
							   .arg(width())
							   .arg(height())
							   .arg(startPoint.x())
							   .arg(startPoint.y())
							   .toUtf8());
	mime->setData(QStringLiteral("gridMode"), QByteArray::number(int(displayMethod)));

	// The parent is given as the source of the drag, so a drop handler asking for the source gets
	// the container and not this tile.
	auto *drag = new QDrag(parentWidget() ? static_cast<QObject *>(parentWidget()) : this);
	drag->setMimeData(mime);

	QPixmap pixmap(display->size());
	if (image.isNull())
		pixmap = grab(IsGrid() ? display->geometry() : rect());
	else
		PaintDragPixmap(pixmap, image);
	drag->setPixmap(pixmap);
	drag->setHotSpot(QPoint(IsGrid() ? pixmap.width() / 2 : startPoint.x(), pixmap.height() / 2));
	drag->exec(Qt::MoveAction);
	drag->deleteLater();
}

// Paints the drag picture by hand from the captured scene, with frame, badge and close button,
// since those are drawn over the live picture and are not widgets that could be grabbed.
void VTOSceneItemView::PaintDragPixmap(QPixmap &pixmap, const QImage &image)
{
	const int w = display->width();
	const int h = display->height();
	QPainter painter(&pixmap);
	// A new pixmap has undefined contents, so all of it is filled first; this colour stays visible
	// as the bars beside the picture.
	painter.fillRect(0, 0, w, h, QColor(0x33, 0x33, 0x33));

	uint32_t cx = 0, cy = 0;
	OBSBasic *main = main_window();
	if (config_t *profile = main ? main->ProfileConfig() : nullptr) {
		cx = uint32_t(config_get_uint(profile, "Video", "BaseCX"));
		cy = uint32_t(config_get_uint(profile, "Video", "BaseCY"));
	}
	// Without a usable size in the profile, the running video output's is taken. If that fails
	// too, the picture fills the whole square.
	if (!cx || !cy) {
		obs_video_info ovi = {};
		if (obs_get_video_info(&ovi)) {
			cx = ovi.base_width;
			cy = ovi.base_height;
		}
	}
	QRect picture(0, 0, w, h);
	if (cx && cy) {
		if (cx >= cy) {
			// Fits the canvas into the square. For 1920 x 1080 and a width of 112, ph is 63 and
			// top is 49 / 2 = 24, so the picture is 112 - 48 = 64 high. Taking the height from top
			// keeps both bars equal when the division rounds. An upright canvas is treated
			// likewise with bars left and right.
			const int ph = int(cy * uint32_t(w) / cx);
			const int top = (h - ph) / 2;
			picture = QRect(0, top, w, h - 2 * top);
		} else {
			const int pw = int(cx * uint32_t(w) / cy);
			const int left = (w - pw) / 2;
			picture = QRect(left, 0, w - 2 * left, h);
		}
	}

	if (display->GetRenderFlag()) {
		painter.drawImage(picture, image.convertToFormat(QImage::Format_RGB888));
	} else {
		// With rendering off the captured image is not used: the default picture goes over a dark
		// ground, if its file is found.
		painter.fillRect(picture, QColor(0x11, 0x11, 0x11));
		std::string path;
		if (get_data_file_path("images/img-scene-default.png", path))
			painter.drawPixmap(QRect(0, 24, w, 64), QPixmap(QString::fromStdString(path)));
	}

	if (const char *file = badge_image_file(badgeType)) {
		std::string path;
		if (get_data_file_path(file, path))
			painter.drawPixmap(QRect(4, 4, 31, 16), QPixmap(QString::fromStdString(path)));
	}

	QPixmap close(16, 16);
	close.fill(Qt::transparent);
	{
		// The inner block ends this painter before the pixmap it paints on is drawn into the other
		// one.
		QPainter closePainter(&close);
		QSvgRenderer(QStringLiteral(":/resource/images/btn-close-normal.svg")).render(&closePainter);
	}
	painter.drawPixmap(width() - 20, 4, 16, 16, close);

	// The pen is centred on the edge of the picture, so only about half of its 4 pixels falls
	// inside the pixmap. Drawn last, to lie over everything else.
	painter.setPen(QPen(QColor(0xef, 0xfc, 0x35), 4));
	painter.drawRect(display->rect());
}

/*
 * Turns key presses and mouse buttons into hotkey combinations and keeps a hotkey's rows in step
 * with the engine. An edit holds a loaded and a current combination; input, revert and clear
 * change the current one and emit KeyChanged, which updates the row's buttons and is passed on by
 * the widget. StoreBindings makes the current values the loaded ones, then writes them to the
 * engine. The engine's change signal leads back to HandleChangedBindings, which rebuilds the rows
 * unless the widget itself is writing. The name label shares its hover mark and tool tip with the
 * widget.
 */
#include "hotkey-edit.hpp"

#include "locale.hpp"
#include "qt-wrappers.hpp"
#include "window-basic-settings.hpp"

#include <libobs-vto/vertical-canvas.h>

#include <QAction>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <util/dstr.hpp>

#include <map>
#include <string>

namespace {

// What ClearKey sets and an added row starts from: no modifiers and no key, which
// obs_key_combination_is_empty reports as empty.
constexpr obs_key_combination_t hke_empty_combo = {0, OBS_KEY_NONE};

// One icon of each kind for every row: its pictures are drawn once.
QIcon hke_row_icon(const char *image)
{
	// Both places are filled by one arg call: "undo" and "normal" give a file name of
	// undo-normal.svg.
	const QString base = QStringLiteral(":/settings/images/settings/hotkeys/%1-%2.svg");
	QIcon icon;
	icon.addFile(base.arg(QLatin1String(image), QStringLiteral("normal")), QSize(), QIcon::Normal);
	icon.addFile(base.arg(QLatin1String(image), QStringLiteral("disabled")), QSize(), QIcon::Disabled);
	icon.addFile(base.arg(QLatin1String(image), QStringLiteral("hover")), QSize(), QIcon::Active);
	return icon;
}

// The image must be one of the map's names, because at() throws std::out_of_range for any other.
// The row owns the button as its Qt parent; placing it in a layout is left to the caller.
QPushButton *hke_row_button(QWidget *row, const char *name, const char *image, const char *themeId,
			    const char *toolTipKey)
{
	// Kept to the end of the process: icons must not go after the
	// application object.
	static const auto *icons = new std::map<std::string, QIcon>{
		{"undo", hke_row_icon("undo")},
		{"clear", hke_row_icon("clear")},
		{"add", hke_row_icon("add")},
		{"remove", hke_row_icon("remove")},
	};
	// Made in the widget that shows it: moving a widget under a style sheet
	// polishes it again.
	auto *button = new QPushButton(row);
	button->setObjectName(QString::fromLatin1(name));
	button->setIcon(icons->at(image));
	button->setIconSize(QSize(16, 16));
	// The buttons are new: the style reads the property when it first
	// polishes them.
	button->setProperty("themeID", QString::fromLatin1(themeId));
	button->setToolTip(lookup_text(toolTipKey));
	return button;
}

} // namespace

OBSHotkeyEdit::OBSHotkeyEdit(QWidget *parent) : QLineEdit(parent)
{
	Init();
}

// loadedCombo must be set before Init runs, since Init ends in ResetKey, which copies it into
// combo and shows it.
OBSHotkeyEdit::OBSHotkeyEdit(QWidget *parent, obs_key_combination_t original, OBSBasicSettings *settings)
	: QLineEdit(parent), loadedCombo(original), settingsDialog(settings)
{
	Init();
}

// Shared by both constructors. Nothing is connected yet, so the KeyChanged that ResetKey emits
// here reaches no one; InsertBindingRow therefore sets the buttons' first state itself.
void OBSHotkeyEdit::Init()
{
	edited = false;
	duplicate = false;
	setAttribute(Qt::WA_InputMethodEnabled, false);
	setAttribute(Qt::WA_MacShowFocusRect, true);
	WatchKeyboardLayout();
	ResetKey();
}

void OBSHotkeyEdit::WatchKeyboardLayout()
{
	// Without a running engine (a form shown on its own) there is no
	// layout to follow.
	if (!obs_initialized())
		return;
	layoutSignal = OBSSignal(
		obs_get_signal_handler(), "hotkey_layout_change",
		[](void *data, calldata_t *) {
			auto *edit = static_cast<OBSHotkeyEdit *>(data);
			// The edit is the call's context object: on its own thread the lambda runs at once,
			// from another thread it is queued, and Qt drops a queued call if the edit is
			// destroyed first.
			QMetaObject::invokeMethod(
				edit, [edit] { edit->ReloadKeyLayout(); }, Qt::AutoConnection);
		},
		this);
}

// Reports input methods as disabled, in line with the attribute cleared in Init, so that keys
// arrive as plain key events instead of being composed into text.
QVariant OBSHotkeyEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
	if (query == Qt::ImEnabled)
		return false;
	return QLineEdit::inputMethodQuery(query);
}

// The event is not handed to QLineEdit, so typing never inserts characters; the text comes from
// ShowCombination alone. Holding a key down counts as one press.
void OBSHotkeyEdit::keyPressEvent(QKeyEvent *event)
{
	if (event->isAutoRepeat())
		return;

	obs_key_combination_t newCombo = {};
	switch (event->key()) {
	case Qt::Key_Shift:
	case Qt::Key_Control:
	case Qt::Key_Meta:
	case Qt::Key_Alt:
		// A modifier pressed alone still counts, as modifiers without a key. Pressing Ctrl and
		// then A gives first Ctrl alone and then Ctrl+A, the second replacing the first.
		newCombo.key = OBS_KEY_NONE;
		break;
	default:
		// On X11 the native virtual key is the key symbol the engine maps.
		newCombo.key = obs_initialized() ? obs_key_from_virtual_key(static_cast<int>(event->nativeVirtualKey()))
						 : OBS_KEY_NONE;
		break;
	}
	newCombo.modifiers = qt_modifiers_to_obs_modifiers(event->modifiers());
	HandleNewKey(newCombo);
}

// Left and right clicks are not captured and leave the combination as it was. The middle button
// and the extra buttons become mouse keys, together with the modifiers held.
void OBSHotkeyEdit::mousePressEvent(QMouseEvent *event)
{
	obs_key_combination_t newCombo = {};
	switch (event->button()) {
	case Qt::NoButton:
	case Qt::LeftButton:
	case Qt::RightButton:
	case Qt::AllButtons:
	case Qt::MouseButtonMask:
		return;
	case Qt::MiddleButton:
		newCombo.key = OBS_KEY_MOUSE3;
		break;
	default: {
		// Extra buttons 1 to 24 are consecutive bits after the middle one.
		const auto bits = static_cast<uint32_t>(event->button());
		const auto first = static_cast<uint32_t>(Qt::ExtraButton1);
		int n = 0;
		// Finds which bit is set. ExtraButton1 is 0x8, so ExtraButton3, 0x20, matches at n = 2 and
		// becomes OBS_KEY_MOUSE4 + 2. A value that is not exactly one of these bits ends at 24 and
		// is ignored.
		while (n < 24 && bits != (first << n))
			++n;
		if (n == 24)
			return;
		newCombo.key = static_cast<obs_key_t>(OBS_KEY_MOUSE4 + n);
		break;
	}
	}
	newCombo.modifiers = qt_modifiers_to_obs_modifiers(event->modifiers());
	HandleNewKey(newCombo);
}

void OBSHotkeyEdit::HandleNewKey(obs_key_combination_t new_key)
{
	// An empty combination is dropped here, as when a key the engine can't map is pressed without
	// modifiers. Emptying a binding goes through ClearKey instead.
	if (new_key == combo || obs_key_combination_is_empty(new_key))
		return;
	combo = new_key;
	// Set before the signal, so a listener that asks HasChanges already gets true. It stays set
	// even if the new combination equals loadedCombo, until ResetKey or CommitBindings clears it.
	edited = true;
	emit KeyChanged(combo);
	ShowCombination();
}

void OBSHotkeyEdit::ReloadKeyLayout()
{
	// Only the text can differ under another layout; combo and edited stay, and no KeyChanged is
	// sent.
	ShowCombination();
}

void OBSHotkeyEdit::ResetKey()
{
	combo = loadedCombo;
	edited = false;
	// Sent even if nothing changed. In a binding row it turns the revert button off, since combo
	// now equals loadedCombo.
	emit KeyChanged(combo);
	ShowCombination();
}

void OBSHotkeyEdit::ClearKey()
{
	combo = hke_empty_combo;
	edited = true;
	emit KeyChanged(combo);
	ShowCombination();
}

void OBSHotkeyEdit::ShowCombination()
{
	if (!obs_initialized()) {
		setText(QString());
		return;
	}
	DStr text;
	obs_key_combination_to_str(combo, text);
	// The string's array may be null when there is no text, and is then shown as empty.
	setText(QString::fromUtf8(text->array ? text->array : ""));
}

// Call this after writing duplicate; setting the field alone changes nothing on screen. An edit
// that never had a conflict never gets an action.
void OBSHotkeyEdit::RefreshDuplicateMark()
{
	if (!duplicateAction) {
		if (!duplicate)
			return;
		CreateDuplicateAction();
	}
	if (duplicateAction->isVisible() != duplicate) {
		duplicateAction->setVisible(duplicate);
		update();
	}
}

void OBSHotkeyEdit::CreateDuplicateAction()
{
	// The key filter has no settings dialog and gets an empty icon.
	const QIcon icon = settingsDialog ? settingsDialog->hotkeyConflictIcon : QIcon();
	duplicateAction = addAction(icon, QLineEdit::TrailingPosition);
	duplicateAction->setToolTip(lookup_text("Basic.Settings.Hotkeys.DuplicateWarning"));
	// Starts hidden so that RefreshDuplicateMark sees a difference from duplicate, shows the
	// action and repaints.
	duplicateAction->setVisible(false);
	// combo is read at the click, so the search uses the combination shown then.
	connect(duplicateAction, &QAction::triggered, this, [this] { emit SearchKey(combo); });
}

void OBSHotkeyLabel::SetPairHover(bool hover)
{
	if (!pairLabel)
		return;
	for (QLabel *label : {static_cast<QLabel *>(pairLabel.data()), static_cast<QLabel *>(this)}) {
		label->setProperty("hotkeyPairHover", hover);
		// A style sheet rule that depends on a property is not applied again when the property
		// changes; unpolishing and polishing makes the style read it anew.
		label->style()->unpolish(label);
		label->style()->polish(label);
		label->update();
	}
}

void OBSHotkeyLabel::SetToolTip(const QString &toolTip)
{
	setToolTip(toolTip);
	if (!bindingWidget)
		return;
	// Kept for rows added later, which take it in InsertBindingRow.
	bindingWidget->rowToolTip = toolTip;
	for (const QPointer<OBSHotkeyEdit> &edit : bindingWidget->bindingEdits)
		if (edit)
			edit->setToolTip(toolTip);
}

void OBSHotkeyLabel::enterEvent(QEnterEvent *event)
{
	if (!pairLabel)
		return;
	event->accept();
	SetPairHover(true);
}

void OBSHotkeyLabel::leaveEvent(QEvent *event)
{
	if (!pairLabel)
		return;
	event->accept();
	SetPairHover(false);
}

void OBSHotkeyLabel::resizeEvent(QResizeEvent *event)
{
	QLabel::resizeEvent(event);
	const QSize size = event->size();
	const QRect wrapped = fontMetrics().boundingRect(QRect(0, 0, size.width(), size.height()),
							 Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text());
	// Text that wraps to more than the label's height is aligned to the top so its beginning stays
	// visible: 34 pixels of text in a 20 pixel label start at the top, 16 pixels are centred.
	setAlignment(wrapped.height() > size.height() ? Qt::AlignLeft | Qt::AlignTop
						      : Qt::AlignLeft | Qt::AlignVCenter);
}

OBSHotkeyWidget::OBSHotkeyWidget(QWidget *parent, obs_hotkey_id id, const std::string &name, OBSBasicSettings *settings,
				 const std::vector<obs_key_combination_t> &combos)
	: QWidget(parent), hotkeyId(id), hotkeyName(name), settingsDialog(settings)
{
	bindingRemoved = false;
	applyingBindings = false;
	if (obs_initialized())
		bindingsSignal =
			OBSSignal(obs_get_signal_handler(), "hotkey_bindings_changed", OnEngineBindingsChanged, this);
	auto *layout = new QVBoxLayout;
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	setLayout(layout);
	FillBindingRows(combos);
}

OBSHotkeyWidget::~OBSHotkeyWidget()
{
	// No engine callback may reach the rows while they go.
	bindingsSignal.Disconnect();
}

void OBSHotkeyWidget::OnEngineBindingsChanged(void *data, calldata_t *params)
{
	auto *widget = static_cast<OBSHotkeyWidget *>(data);
	auto *key = static_cast<obs_hotkey_t *>(calldata_ptr(params, "key"));
	if (!key)
		return;
	// The id is read here, while the signal is being delivered, so the possibly queued call
	// carries a number and not the engine's pointer.
	const obs_hotkey_id id = obs_hotkey_get_id(key);
	QMetaObject::invokeMethod(
		widget, [widget, id] { widget->HandleChangedBindings(id); }, Qt::AutoConnection);
}

void OBSHotkeyWidget::FillBindingRows(const std::vector<obs_key_combination_t> &combos)
{
	// A hotkey without bindings still gets one empty row, to have somewhere to type.
	if (combos.empty()) {
		InsertBindingRow(hke_empty_combo);
		return;
	}
	for (const obs_key_combination_t &combo : combos)
		InsertBindingRow(combo);
}

// Entry i of the three lists and item i of the layout are the same row; insertion and removal must
// keep them aligned. An index of -1, or one out of range, appends.
void OBSHotkeyWidget::InsertBindingRow(obs_key_combination_t combo, int index)
{
	auto *edit = new OBSHotkeyEdit(this, combo, settingsDialog);
	edit->setToolTip(rowToolTip);

	QPushButton *revert = hke_row_button(this, "hotkeyRevertButton", "undo", "revertIcon", "Revert");
	revert->setEnabled(false);
	QPushButton *clear = hke_row_button(this, "hotkeyClearButton", "clear", "clearIconSmall", "Clear");
	clear->setEnabled(!obs_key_combination_is_empty(combo));
	connect(edit, &OBSHotkeyEdit::KeyChanged, clear, [clear, revert, edit](obs_key_combination_t newCombo) {
		clear->setEnabled(!obs_key_combination_is_empty(newCombo));
		revert->setEnabled(edit->loadedCombo != newCombo);
	});

	QPushButton *add = hke_row_button(this, "hotkeyAddButton", "add", "newAddIconSmall", "Add");
	QPushButton *remove = hke_row_button(this, "hotkeyRemoveButton", "remove", "newRemoveIconSmall", "Remove");
	// The first row can't be removed while it is alone. Adding a second row finds one entry in the
	// list and enables the first row's button below.
	remove->setEnabled(!removeButtonList.isEmpty());

	// The handlers look up the button's present position at the click, because rows shift. After
	// an insertion at 1, the row that was 1 finds itself at 2.
	QPointer<QPushButton> removeGuard = remove;
	connect(add, &QPushButton::clicked, this, [this, removeGuard] {
		const int at = removeButtonList.indexOf(removeGuard);
		if (at >= 0)
			InsertBindingRow(hke_empty_combo, at + 1);
	});
	connect(remove, &QPushButton::clicked, this, [this, removeGuard] {
		const int at = removeButtonList.indexOf(removeGuard);
		if (at >= 0)
			RemoveBindingRow(at, true);
	});

	auto *row = new QHBoxLayout;
	row->setContentsMargins(0, 0, 0, 0);
	row->setSpacing(0);
	row->addWidget(edit);
	row->addWidget(revert);
	row->addWidget(clear);
	row->addWidget(add);
	row->addWidget(remove);

	if (removeButtonList.size() == 1 && removeButtonList.front())
		removeButtonList.front()->setEnabled(true);

	if (index < 0 || index > bindingEdits.size())
		index = -1;
	if (index < 0) {
		revertButtonList.append(revert);
		removeButtonList.append(remove);
		bindingEdits.append(edit);
	} else {
		revertButtonList.insert(index, revert);
		removeButtonList.insert(index, remove);
		bindingEdits.insert(index, edit);
	}

	auto *vertical = static_cast<QVBoxLayout *>(layout());
	vertical->setSpacing(10);
	vertical->insertLayout(index, row);

	connect(revert, &QPushButton::clicked, edit, &OBSHotkeyEdit::ResetKey);
	connect(clear, &QPushButton::clicked, edit, &OBSHotkeyEdit::ClearKey);
	// Connected after the handler that sets the buttons, and Qt calls slots in connection order,
	// so listeners of the widget's KeyChanged find the buttons up to date.
	connect(edit, &OBSHotkeyEdit::KeyChanged, this, [this](obs_key_combination_t) { emit KeyChanged(); });
	connect(edit, &OBSHotkeyEdit::SearchKey, this, &OBSHotkeyWidget::SearchKey);
}

void OBSHotkeyWidget::RemoveBindingRow(int index, bool markChanged)
{
	if (index < 0 || index >= bindingEdits.size())
		return;
	OBSHotkeyEdit *edit = bindingEdits[index];
	// Read before the edit is deleted below. Removing a row that was loaded empty loses no stored
	// binding and is not marked, even if a key was typed into it.
	if (edit && !obs_key_combination_is_empty(edit->loadedCombo) && markChanged)
		bindingRemoved = true;

	revertButtonList.removeAt(index);
	removeButtonList.removeAt(index);
	bindingEdits.removeAt(index);

	// Taking the row out of the layout does not delete its widgets, which are children of this
	// widget; the loop deletes them one by one before the row layout goes.
	QLayoutItem *item = layout()->takeAt(index);
	if (QLayout *row = item ? item->layout() : nullptr) {
		while (QLayoutItem *child = row->takeAt(0)) {
			delete child->widget();
			delete child;
		}
	}
	delete item;

	if (removeButtonList.size() == 1 && removeButtonList.front())
		removeButtonList.front()->setEnabled(false);

	emit KeyChanged();
}

bool OBSHotkeyWidget::HasChanges() const
{
	if (bindingRemoved)
		return true;
	for (const QPointer<OBSHotkeyEdit> &edit : bindingEdits)
		if (edit && edit->edited)
			return true;
	return false;
}

// Makes the current combinations the new point of return. No KeyChanged is sent, so the revert
// buttons are turned off by hand.
void OBSHotkeyWidget::CommitBindings()
{
	for (const QPointer<OBSHotkeyEdit> &edit : bindingEdits) {
		if (!edit)
			continue;
		edit->loadedCombo = edit->combo;
		edit->edited = false;
	}
	bindingRemoved = false;
	for (const QPointer<QPushButton> &revert : revertButtonList)
		if (revert)
			revert->setEnabled(false);
}

// Replaces whatever combos held. Empty rows are left out and the others keep row order, duplicates
// included.
void OBSHotkeyWidget::CollectCombinations(std::vector<obs_key_combination_t> &combos) const
{
	combos.clear();
	for (const QPointer<OBSHotkeyEdit> &edit : bindingEdits)
		if (edit && !obs_key_combination_is_empty(edit->combo))
			combos.push_back(edit->combo);
}

// The caller's vector is overwritten and afterwards holds what was written to the engine.
void OBSHotkeyWidget::StoreBindings(std::vector<obs_key_combination_t> &combos)
{
	CollectCombinations(combos);
	CommitBindings();
	struct Store {
		OBSHotkeyWidget *widget;
		std::vector<obs_key_combination_t> *combos;
	} store{this, &combos};
	// The engine signals the change from inside this call, on this thread,
	// while applyingBindings still says it is this widget's own.
	obs_hotkey_update_atomic(
		[](void *data) {
			auto *s = static_cast<Store *>(data);
			s->widget->applyingBindings = true;
			vto_obs_hotkey_load_bindings(s->widget->hotkeyId, s->combos->data(), s->combos->size());
			s->widget->applyingBindings = false;
		},
		&store);
}

void OBSHotkeyWidget::HandleChangedBindings(obs_hotkey_id id)
{
	// Without the first test, storing would come back here and delete the very rows being stored.
	if (applyingBindings || id != hotkeyId)
		return;

	struct Query {
		obs_hotkey_id id;
		std::vector<obs_key_combination_t> combos;
	} query{hotkeyId, {}};
	auto collect = [](void *data, size_t, obs_hotkey_binding_t *binding) {
		auto *q = static_cast<Query *>(data);
		if (obs_hotkey_binding_get_hotkey_id(binding) == q->id)
			q->combos.push_back(obs_hotkey_binding_get_key_combination(binding));
		// Returning true keeps the enumeration going; a hotkey can have several bindings.
		return true;
	};
	if (vto_is_dual_output_on())
		vto_enum_hotkey_bindings_all(collect, &query);
	else
		obs_enum_hotkey_bindings(collect, &query);

	// Goes from the last row to the first so the remaining indexes stay valid. Edits not yet
	// stored go with their rows, and false keeps this from counting as a removal by the user.
	for (int row = int(bindingEdits.size()) - 1; row >= 0; --row)
		RemoveBindingRow(row, false);
	FillBindingRows(query.combos);
}

void OBSHotkeyWidget::enterEvent(QEnterEvent *event)
{
	if (!nameLabel)
		return;
	event->accept();
	// Has a visible effect only if the name label has a pair partner.
	nameLabel->SetPairHover(true);
}

void OBSHotkeyWidget::leaveEvent(QEvent *event)
{
	if (!nameLabel)
		return;
	event->accept();
	nameLabel->SetPairHover(false);
}

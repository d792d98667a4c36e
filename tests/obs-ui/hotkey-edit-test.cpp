// The hotkey binding editor with the real engine on the X server: what key
// and mouse events bind, the row buttons, and how the rows follow libobs'
// bindings, stored by the widget itself or by another writer.

#include "hotkey-edit.hpp"

#include <harness/engine.h>
#include <harness/test-env.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

// X11 key symbols (X11/keysymdef.h).
constexpr int hke_XK_a = 0x0061;
constexpr int hke_XK_F5 = 0xffc2;
constexpr int hke_XK_Return = 0xff0d;
constexpr int hke_XK_space = 0x0020;

// The modifiers are the engine's INTERACT_ flags, not Qt's; 0 means none.
obs_key_combination_t hke_combo(uint32_t modifiers, obs_key_t key)
{
	obs_key_combination_t combo = {};
	combo.modifiers = modifiers;
	combo.key = key;
	return combo;
}

// The key symbol travels as the event's native virtual key, where Qt puts it on X11; scan code and
// native modifiers stay 0. sendEvent delivers before it returns, so the event can live on the
// stack and a caller can check the result at once.
void hke_press(QWidget *target, int qtKey, Qt::KeyboardModifiers modifiers, int keysym, bool autoRepeat = false)
{
	QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, 0, static_cast<quint32>(keysym), 0, QString(), autoRepeat);
	QCoreApplication::sendEvent(target, &event);
}

void hke_release(QWidget *target, int qtKey, Qt::KeyboardModifiers modifiers, int keysym)
{
	QKeyEvent event(QEvent::KeyRelease, qtKey, modifiers, 0, static_cast<quint32>(keysym), 0, QString());
	QCoreApplication::sendEvent(target, &event);
}

// Only the press is sent, so whatever binds has to do so on the press. The button is passed twice:
// as the one that caused the event and as the state of the buttons after it.
void hke_click(QWidget *target, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
	const QPointF at(5, 5);
	QMouseEvent event(QEvent::MouseButtonPress, at, target->mapToGlobal(at), button, button, modifiers);
	QCoreApplication::sendEvent(target, &event);
}

// libobs' bindings of one hotkey, in its order.
std::vector<obs_key_combination_t> hke_bindings_of(obs_hotkey_id id)
{
	// libobs takes a plain C callback, so the lambda can't capture; the id looked for and the
	// result go through the data pointer.
	struct Query {
		obs_hotkey_id id;
		std::vector<obs_key_combination_t> combos;
	} query{id, {}};
	obs_enum_hotkey_bindings(
		[](void *data, size_t, obs_hotkey_binding_t *binding) {
			auto *q = static_cast<Query *>(data);
			// The enumeration visits the bindings of every hotkey, not just the one asked for.
			if (obs_hotkey_binding_get_hotkey_id(binding) == q->id)
				q->combos.push_back(obs_hotkey_binding_get_key_combination(binding));
			// Returning false would end the enumeration at the first binding.
			return true;
		},
		&query);
	return query.combos;
}

// Every case gets its own engine and one registered hotkey. SetUp has to start the engine before
// it registers the hotkey, and TearDown takes things apart in the opposite order.
class HotkeyEditTest : public testing::Test {
protected:
	void SetUp() override
	{
		vto::test::app();
		ASSERT_TRUE(vto::test::startEngineOnX11()) << "needs the X server";
		// gtest calls TearDown even when an ASSERT ends SetUp early; the flag keeps it from
		// shutting down an engine that did not start.
		started = true;
		hotkey = obs_hotkey_register_frontend("hke.test", "Editor test hotkey", nullptr, nullptr);
		ASSERT_NE(hotkey, OBS_INVALID_HOTKEY_ID);
	}

	void TearDown() override
	{
		// The widget follows the engine's bindings, so it has to go while the engine still runs.
		host.reset();
		if (started)
			vto::test::shutdownEngine();
	}

	// A row widget inside a parent, as the page makes it.
	OBSHotkeyWidget *makeWidget(const std::vector<obs_key_combination_t> &combos = {})
	{
		// The parent owns the widget returned. A second call replaces the parent and so deletes
		// the widget of the first call, along with its rows. The combinations are handed to the
		// widget alone; nothing here loads them into the engine.
		host = std::make_unique<QWidget>();
		return new OBSHotkeyWidget(host.get(), hotkey, "hke.test", nullptr, combos);
	}

	bool started = false;
	obs_hotkey_id hotkey = OBS_INVALID_HOTKEY_ID;
	std::unique_ptr<QWidget> host;
};

TEST_F(HotkeyEditTest, KeySymbolsGiveTheEnginesKeysWithTheirModifiers)
{
	struct Case {
		int qtKey;
		Qt::KeyboardModifiers modifiers;
		int keysym;
		obs_key_combination_t expected;
	};
	// Qt's modifiers go in and the engine's come out: Meta becomes INTERACT_COMMAND_KEY, and Shift
	// with Alt becomes both flags joined.
	const Case cases[] = {
		{Qt::Key_A, Qt::NoModifier, hke_XK_a, hke_combo(0, OBS_KEY_A)},
		{Qt::Key_A, Qt::ControlModifier, hke_XK_a, hke_combo(INTERACT_CONTROL_KEY, OBS_KEY_A)},
		{Qt::Key_F5, Qt::ShiftModifier | Qt::AltModifier, hke_XK_F5,
		 hke_combo(INTERACT_SHIFT_KEY | INTERACT_ALT_KEY, OBS_KEY_F5)},
		{Qt::Key_Return, Qt::MetaModifier, hke_XK_Return, hke_combo(INTERACT_COMMAND_KEY, OBS_KEY_RETURN)},
		{Qt::Key_Space, Qt::NoModifier, hke_XK_space, hke_combo(0, OBS_KEY_SPACE)},
	};
	for (const Case &c : cases) {
		// A new, empty edit for each case, so that the press is always a change and sends exactly
		// one signal.
		OBSHotkeyEdit edit;
		QSignalSpy changed(&edit, &OBSHotkeyEdit::KeyChanged);
		hke_press(&edit, c.qtKey, c.modifiers, c.keysym);
		EXPECT_EQ(edit.combo.key, c.expected.key) << "keysym " << c.keysym;
		EXPECT_EQ(edit.combo.modifiers, c.expected.modifiers) << "keysym " << c.keysym;
		EXPECT_TRUE(edit.edited);
		ASSERT_EQ(changed.count(), 1);
		// The first signal's first argument. If it held another type, value() would return a
		// zeroed combination, which matches none of the cases.
		const auto sent = changed.at(0).at(0).value<obs_key_combination_t>();
		EXPECT_TRUE(sent == c.expected);
		EXPECT_FALSE(edit.text().isEmpty()) << "the engine's name of the combination is shown";
	}
}

TEST_F(HotkeyEditTest, ControlAloneGivesModifiersOnlyAndItsReleaseKeepsThem)
{
	OBSHotkeyEdit edit;
	QSignalSpy changed(&edit, &OBSHotkeyEdit::KeyChanged);
	// As X11 reports them: the state before the press, which Qt's event
	// turns into the state after it.
	hke_press(&edit, Qt::Key_Control, Qt::NoModifier, 0xffe3);
	EXPECT_EQ(edit.combo.key, OBS_KEY_NONE);
	EXPECT_EQ(edit.combo.modifiers, uint32_t(INTERACT_CONTROL_KEY));
	EXPECT_FALSE(edit.text().isEmpty());
	// The modifiers of a release event are again those from before it, so Control is still set.
	// The release must neither take the modifier off nor send a second signal.
	hke_release(&edit, Qt::Key_Control, Qt::ControlModifier, 0xffe3);
	EXPECT_EQ(edit.combo.modifiers, uint32_t(INTERACT_CONTROL_KEY));
	EXPECT_EQ(changed.count(), 1);

	// A real key with it completes the combination.
	hke_press(&edit, Qt::Key_A, Qt::ControlModifier, hke_XK_a);
	// The combination that held only Control is replaced as a whole, key and modifiers together.
	EXPECT_TRUE(edit.combo == hke_combo(INTERACT_CONTROL_KEY, OBS_KEY_A));
}

TEST_F(HotkeyEditTest, AutoRepeatAndTheShownCombinationChangeNothing)
{
	const obs_key_combination_t loaded = hke_combo(0, OBS_KEY_A);
	// Built with a combination, the edit starts out with it as both the loaded and the current
	// one, so edited is false.
	OBSHotkeyEdit edit(nullptr, loaded, nullptr);
	const QString shown = edit.text();
	QSignalSpy changed(&edit, &OBSHotkeyEdit::KeyChanged);

	// Three inputs that must be ignored: the combination already shown, a repeat of F5 that would
	// bind if it were a first press, and an empty combination.
	hke_press(&edit, Qt::Key_A, Qt::NoModifier, hke_XK_a);
	hke_press(&edit, Qt::Key_F5, Qt::NoModifier, hke_XK_F5, true);
	// Called directly, past the event handling. Emptying an edit is the business of the row's
	// clear button, not of a new key.
	edit.HandleNewKey(hke_combo(0, OBS_KEY_NONE));

	EXPECT_EQ(changed.count(), 0);
	EXPECT_FALSE(edit.edited);
	EXPECT_TRUE(edit.combo == loaded);
	EXPECT_EQ(edit.text(), shown);
}

TEST_F(HotkeyEditTest, ExtraMouseButtonsBindAndLeftAndRightDoNot)
{
	struct Case {
		Qt::MouseButton button;
		obs_key_t expected; // OBS_KEY_NONE: nothing bound
	};
	// Qt's back and forward buttons are its extra buttons 1 and 2, and they map to mouse keys 4
	// and 5. An extra button n thus gives key n + 3, and ExtraButton24 gives 24 + 3 = 27.
	const Case cases[] = {
		{Qt::MiddleButton, OBS_KEY_MOUSE3},  {Qt::BackButton, OBS_KEY_MOUSE4},
		{Qt::ForwardButton, OBS_KEY_MOUSE5}, {Qt::ExtraButton24, OBS_KEY_MOUSE27},
		{Qt::LeftButton, OBS_KEY_NONE},      {Qt::RightButton, OBS_KEY_NONE},
	};
	for (const Case &c : cases) {
		OBSHotkeyEdit edit;
		QSignalSpy changed(&edit, &OBSHotkeyEdit::KeyChanged);
		hke_click(&edit, c.button);
		EXPECT_EQ(edit.combo.key, c.expected) << "button " << int(c.button);
		// A new edit already holds OBS_KEY_NONE, so for left and right the key alone would not
		// show that the click was ignored; the missing signal does.
		EXPECT_EQ(changed.count(), c.expected == OBS_KEY_NONE ? 0 : 1) << "button " << int(c.button);
	}

	OBSHotkeyEdit withShift;
	hke_click(&withShift, Qt::MiddleButton, Qt::ShiftModifier);
	EXPECT_TRUE(withShift.combo == hke_combo(INTERACT_SHIFT_KEY, OBS_KEY_MOUSE3));
}

TEST_F(HotkeyEditTest, TheInputMethodStaysOff)
{
	// An input method can take key presses for composing text before the widget gets them as plain
	// key events, and such keys could not be bound. Both the attribute and the answer to Qt's
	// query have to say off.
	OBSHotkeyEdit edit;
	EXPECT_FALSE(edit.testAttribute(Qt::WA_InputMethodEnabled));
	EXPECT_FALSE(edit.inputMethodQuery(Qt::ImEnabled).toBool());
}

TEST_F(HotkeyEditTest, RowButtonsFollowTheRowsAndTheirCombinations)
{
	OBSHotkeyWidget *widget = makeWidget();
	// Without any binding there is still one row, an empty one, to type into.
	ASSERT_EQ(widget->bindingEdits.size(), 1);
	EXPECT_FALSE(widget->removeButtonList[0]->isEnabled()) << "one row: remove off";
	EXPECT_FALSE(widget->revertButtonList[0]->isEnabled());
	EXPECT_EQ(widget->layout()->count(), 1);

	// The buttons' pictures ship with the program.
	for (int i = 1; i < 5; ++i) {
		// Item 0 of the row is the edit, so the buttons are items 1 to 4.
		auto *button = qobject_cast<QPushButton *>(widget->layout()->itemAt(0)->layout()->itemAt(i)->widget());
		ASSERT_NE(button, nullptr);
		// An icon whose picture can't be loaded gives a null pixmap.
		EXPECT_FALSE(button->icon().pixmap(16, 16).isNull()) << i;
		EXPECT_FALSE(button->property("themeID").toString().isEmpty()) << i;
	}

	// Add: a second row after the first, and both removes on.
	QPushButton *add = nullptr;
	QLayout *row = widget->layout()->itemAt(0)->layout();
	ASSERT_NE(row, nullptr);
	ASSERT_EQ(row->count(), 5) << "edit, revert, clear, add, remove";
	EXPECT_EQ(row->itemAt(0)->widget(), widget->bindingEdits[0].data());
	EXPECT_EQ(row->itemAt(1)->widget(), widget->revertButtonList[0].data());
	EXPECT_EQ(row->itemAt(4)->widget(), widget->removeButtonList[0].data());
	add = qobject_cast<QPushButton *>(row->itemAt(3)->widget());
	ASSERT_NE(add, nullptr);
	add->click();
	ASSERT_EQ(widget->bindingEdits.size(), 2);
	EXPECT_EQ(widget->layout()->count(), 2);
	EXPECT_TRUE(widget->removeButtonList[0]->isEnabled());
	EXPECT_TRUE(widget->removeButtonList[1]->isEnabled());

	// Add of the first row puts the new row right after it.
	QPointer<OBSHotkeyEdit> last = widget->bindingEdits[1];
	add->click();
	ASSERT_EQ(widget->bindingEdits.size(), 3);
	// The former second row has moved from index 1 to 2, and the new one took its place. The list
	// and the layout must keep the same order, which the next two checks compare row by row.
	EXPECT_EQ(widget->bindingEdits[2], last);
	EXPECT_EQ(widget->layout()->itemAt(1)->layout()->itemAt(0)->widget(), widget->bindingEdits[1].data());
	EXPECT_EQ(widget->layout()->itemAt(2)->layout()->itemAt(0)->widget(), last.data());
	// Takes the middle row away again, so that the first row and the former second one remain.
	widget->removeButtonList[1]->click();
	ASSERT_EQ(widget->bindingEdits.size(), 2);

	// Remove the first: the second stays alone, its remove off again.
	QPointer<OBSHotkeyEdit> second = widget->bindingEdits[1];
	widget->removeButtonList[0]->click();
	ASSERT_EQ(widget->bindingEdits.size(), 1);
	// The survivor moves to index 0 in every list; its own remove button, not that of the deleted
	// row, is the one that goes off.
	EXPECT_EQ(widget->bindingEdits[0], second);
	EXPECT_FALSE(widget->removeButtonList[0]->isEnabled());
	EXPECT_EQ(widget->layout()->count(), 1);
}

TEST_F(HotkeyEditTest, ClearAndRevertOfALoadedBinding)
{
	const obs_key_combination_t loaded = hke_combo(INTERACT_CONTROL_KEY, OBS_KEY_F5);
	OBSHotkeyWidget *widget = makeWidget({loaded});
	OBSHotkeyEdit *edit = widget->bindingEdits[0];
	QLayout *row = widget->layout()->itemAt(0)->layout();
	auto *clear = qobject_cast<QPushButton *>(row->itemAt(2)->widget());
	QPushButton *revert = widget->revertButtonList[0];
	ASSERT_TRUE(clear && revert);
	EXPECT_TRUE(clear->isEnabled());
	EXPECT_FALSE(revert->isEnabled());
	EXPECT_FALSE(widget->HasChanges());

	// Clearing changes only the row. The combination now differs from the loaded one, so revert
	// comes on, while clear goes off with nothing left to clear.
	clear->click();
	EXPECT_TRUE(obs_key_combination_is_empty(edit->combo));
	EXPECT_TRUE(edit->text().isEmpty());
	EXPECT_FALSE(clear->isEnabled());
	EXPECT_TRUE(revert->isEnabled());
	EXPECT_TRUE(widget->HasChanges());

	// Going back to the loaded combination counts as no change, although the row was edited twice
	// in between.
	revert->click();
	EXPECT_TRUE(edit->combo == loaded);
	EXPECT_FALSE(revert->isEnabled());
	EXPECT_TRUE(clear->isEnabled());
	EXPECT_FALSE(widget->HasChanges());
}

TEST_F(HotkeyEditTest, OnlyRemovingALoadedBindingCountsAsAChange)
{
	OBSHotkeyWidget *widget = makeWidget({hke_combo(0, OBS_KEY_F6)});
	QSignalSpy changed(widget, &OBSHotkeyWidget::KeyChanged);
	widget->InsertBindingRow(hke_combo(0, OBS_KEY_NONE));
	ASSERT_EQ(widget->bindingEdits.size(), 2);

	widget->removeButtonList[1]->click();
	EXPECT_FALSE(widget->bindingRemoved) << "the removed row was empty when loaded";
	EXPECT_FALSE(widget->HasChanges());
	// One signal for the insertion and the removal together. KeyChanged can therefore arrive while
	// HasChanges is still false, and a receiver has to ask for the latter.
	EXPECT_EQ(changed.count(), 1);

	// The second row is needed before the first can go: with a single row the remove button is
	// off, and click() does nothing on a disabled button.
	widget->InsertBindingRow(hke_combo(0, OBS_KEY_NONE));
	widget->removeButtonList[0]->click();
	EXPECT_TRUE(widget->bindingRemoved);
	EXPECT_TRUE(widget->HasChanges());

	// Rows taken away without the mark (a rebuild) leave it as it was.
	OBSHotkeyWidget *other = makeWidget({hke_combo(0, OBS_KEY_F6), hke_combo(0, OBS_KEY_F7)});
	// The makeWidget call above has deleted the earlier widget with its parent, so only this one
	// may be used from here on.
	other->RemoveBindingRow(0, false);
	EXPECT_FALSE(other->bindingRemoved);
}

TEST_F(HotkeyEditTest, StoreWritesThroughTheEngineAndKeepsTheRows)
{
	OBSHotkeyWidget *widget = makeWidget({hke_combo(0, OBS_KEY_F6)});
	widget->InsertBindingRow(hke_combo(0, OBS_KEY_NONE));
	widget->InsertBindingRow(hke_combo(0, OBS_KEY_NONE));
	// Typed into the middle row. The last one stays empty, so that three rows give two bindings.
	hke_press(widget->bindingEdits[1], Qt::Key_A, Qt::ControlModifier, hke_XK_a);
	// The copied pointers become null when their edits are deleted, so the later comparison shows
	// whether the rows are still the same objects and not merely equal ones.
	const QList<QPointer<OBSHotkeyEdit>> rows = widget->bindingEdits;
	ASSERT_TRUE(widget->HasChanges());

	std::vector<obs_key_combination_t> stored;
	widget->StoreBindings(stored);
	// Gives a rebuild queued by the engine's change signal the chance to run; without this the
	// check for unchanged rows could pass too early.
	QCoreApplication::processEvents();

	const std::vector<obs_key_combination_t> expected = {hke_combo(0, OBS_KEY_F6),
							     hke_combo(INTERACT_CONTROL_KEY, OBS_KEY_A)};
	ASSERT_EQ(stored.size(), 2u) << "the empty row stores nothing";
	EXPECT_TRUE(stored[0] == expected[0] && stored[1] == expected[1]);
	const std::vector<obs_key_combination_t> inEngine = hke_bindings_of(hotkey);
	ASSERT_EQ(inEngine.size(), 2u);
	EXPECT_TRUE(inEngine[0] == expected[0] && inEngine[1] == expected[1]);

	EXPECT_EQ(widget->bindingEdits, rows) << "the widget's own store rebuilds nothing";
	EXPECT_FALSE(widget->HasChanges());
	for (const QPointer<QPushButton> &revert : widget->revertButtonList)
		EXPECT_FALSE(revert->isEnabled());
	// Storing makes the stored combinations the loaded ones, so a later revert leads back to
	// Control+A and not to the empty row.
	EXPECT_TRUE(widget->bindingEdits[1]->loadedCombo == expected[1]);
}

TEST_F(HotkeyEditTest, AnotherWritersChangeFromAWorkerRebuildsTheRowsOnTheUiThread)
{
	OBSHotkeyWidget *widget = makeWidget({hke_combo(0, OBS_KEY_F6)});
	// Becomes null by itself when the edit is deleted, which is how the rebuild is noticed below.
	const QPointer<OBSHotkeyEdit> before = widget->bindingEdits[0];
	// A change of another hotkey leaves this one alone.
	const obs_hotkey_id other = obs_hotkey_register_frontend("hke.other", "Other", nullptr, nullptr);

	std::thread writer([this, other] {
		obs_key_combination_t unrelated = hke_combo(0, OBS_KEY_F1);
		obs_hotkey_load_bindings(other, &unrelated, 1);
		obs_key_combination_t keys[] = {hke_combo(0, OBS_KEY_F9), hke_combo(INTERACT_ALT_KEY, OBS_KEY_F10)};
		// Replaces the bindings from outside the widget: one row with F6 has to become two, with
		// F9 and Alt+F10.
		obs_hotkey_load_bindings(hotkey, keys, 2);
	});
	// After the join the engine holds the new bindings, but the rows follow only when this thread
	// gets to its events, hence the wait.
	writer.join();
	ASSERT_TRUE(
		vto::test::waitUntil([widget] { return widget->bindingEdits.size() == 2; }, std::chrono::seconds(5)));
	EXPECT_TRUE(before.isNull()) << "the old row went";
	EXPECT_TRUE(widget->bindingEdits[0]->combo == hke_combo(0, OBS_KEY_F9));
	EXPECT_TRUE(widget->bindingEdits[1]->combo == hke_combo(INTERACT_ALT_KEY, OBS_KEY_F10));
	// Qt widgets may live only in the GUI thread, so the worker that caused the change must not be
	// the one to make the new edits.
	for (const QPointer<OBSHotkeyEdit> &edit : widget->bindingEdits)
		EXPECT_EQ(edit->thread(), QCoreApplication::instance()->thread());
	EXPECT_FALSE(widget->HasChanges()) << "the engine's bindings are the loaded ones";
	EXPECT_TRUE(widget->removeButtonList[0]->isEnabled());
	obs_hotkey_unregister(other);
}

TEST_F(HotkeyEditTest, TheDuplicateMarkIsMadeOnFirstNeed)
{
	OBSHotkeyEdit edit(nullptr, hke_combo(0, OBS_KEY_F6), nullptr);
	edit.RefreshDuplicateMark();
	// Most of this case rests on the call order: the flag alone shows nothing, and each change of
	// it needs a RefreshDuplicateMark. While the flag has not been set, the call makes no action
	// at all.
	EXPECT_EQ(edit.duplicateMark(), nullptr);

	edit.duplicate = true;
	edit.RefreshDuplicateMark();
	QAction *mark = edit.duplicateMark();
	ASSERT_NE(mark, nullptr);
	EXPECT_TRUE(mark->isVisible());
	EXPECT_TRUE(edit.actions().contains(mark));

	edit.duplicate = false;
	edit.RefreshDuplicateMark();
	EXPECT_EQ(edit.duplicateMark(), mark) << "kept once made";
	EXPECT_FALSE(mark->isVisible());

	QSignalSpy search(&edit, &OBSHotkeyEdit::SearchKey);
	// The mark is hidden by now, yet triggering it still asks for a search with the combination of
	// the edit.
	mark->trigger();
	ASSERT_EQ(search.count(), 1);
	EXPECT_TRUE(search.at(0).at(0).value<obs_key_combination_t>() == hke_combo(0, OBS_KEY_F6));
}

TEST_F(HotkeyEditTest, TheLabelsToolTipReachesEveryBindingAndPairsHoverTogether)
{
	OBSHotkeyWidget *widget = makeWidget({hke_combo(0, OBS_KEY_F6)});
	OBSHotkeyLabel label;
	label.bindingWidget = widget;
	widget->nameLabel = &label;
	label.SetToolTip(QStringLiteral("tip"));
	// Added after the tip was set, so both ways are covered: the label passes the tip to the
	// existing row, and a new row takes it over when it is made.
	widget->InsertBindingRow(hke_combo(0, OBS_KEY_NONE));
	for (const QPointer<OBSHotkeyEdit> &edit : widget->bindingEdits)
		EXPECT_EQ(edit->toolTip(), QStringLiteral("tip"));

	// Alone, no mark.
	label.SetPairHover(true);
	// A label without a partner returns without touching the property, so it is not merely false
	// but was never set.
	EXPECT_FALSE(label.property("hotkeyPairHover").isValid());

	OBSHotkeyLabel partner;
	// Linked in one direction only; the label that is hovered marks itself and its partner.
	label.pairLabel = &partner;
	label.SetPairHover(true);
	EXPECT_TRUE(label.property("hotkeyPairHover").toBool());
	EXPECT_TRUE(partner.property("hotkeyPairHover").toBool());
	label.SetPairHover(false);
	EXPECT_FALSE(partner.property("hotkeyPairHover").toBool());
}

TEST_F(HotkeyEditTest, AWrappedNameTallerThanTheRowIsAlignedToTheTop)
{
	struct Case {
		QString text;
		QSize size;
		Qt::Alignment expected;
	};
	// At a width of 40 the long text wraps to more lines than fit into a height of 12, so it
	// starts at the top. "Mute" needs one line of the 100 and is centred.
	const Case cases[] = {
		{QStringLiteral("Start recording and stream to every channel at once"), QSize(40, 12),
		 Qt::AlignLeft | Qt::AlignTop},
		{QStringLiteral("Mute"), QSize(400, 100), Qt::AlignLeft | Qt::AlignVCenter},
	};
	for (const Case &c : cases) {
		OBSHotkeyLabel label(c.text);
		label.setWordWrap(true);
		// Qt holds back the resize events of a widget that is not shown, so the event is made and
		// sent by hand.
		QResizeEvent event(c.size, QSize());
		QCoreApplication::sendEvent(&label, &event);
		EXPECT_EQ(label.alignment(), c.expected) << c.text.toStdString();
	}
}

TEST_F(HotkeyEditTest, AKeyboardLayoutChangeFromAWorkerShowsTheNameAgain)
{
	OBSHotkeyEdit edit(nullptr, hke_combo(0, OBS_KEY_F6), nullptr);
	const QString shown = edit.text();
	ASSERT_FALSE(shown.isEmpty());
	// The layout does not really change, so F6 keeps its name; only a wrong text put in first
	// shows that the name is written again.
	edit.setText(QStringLiteral("stale"));
	std::thread([] {
		// A zeroed calldata_t is a valid empty one. The handlers of a signal run in the thread
		// that sends it, here the worker.
		calldata_t data = {};
		signal_handler_signal(obs_get_signal_handler(), "hotkey_layout_change", &data);
		calldata_free(&data);
	}).join();
	// The text is set on the UI thread, so it may still be the stale one right after the join.
	EXPECT_TRUE(vto::test::waitUntil([&] { return edit.text() == shown; }, std::chrono::seconds(5)));
	// Showing the name again is not an edit by the user and must not mark the row as changed.
	EXPECT_FALSE(edit.edited);
}

} // namespace

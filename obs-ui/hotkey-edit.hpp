#pragma once
// One row of the settings dialog's Hotkeys page: the hotkey's name
// (OBSHotkeyLabel) and its bindings (OBSHotkeyWidget), each binding an
// OBSHotkeyEdit that captures one key combination, with its revert, clear,
// add and remove buttons. Everything runs on the UI thread; the engine's
// signals reach the widgets through calls queued to it.

#include <obs.hpp>

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class OBSBasicSettings;
class OBSHotkeyWidget;
class QAction;

Q_DECLARE_METATYPE(obs_key_combination_t)

inline bool operator==(const obs_key_combination_t &a, const obs_key_combination_t &b)
{
	return a.modifiers == b.modifiers && a.key == b.key;
}
inline bool operator!=(const obs_key_combination_t &a, const obs_key_combination_t &b)
{
	return !(a == b);
}

class OBSHotkeyEdit : public QLineEdit {
	Q_OBJECT

public:
	// The key filter of the page: no binding, no dialog.
	explicit OBSHotkeyEdit(QWidget *parent = nullptr);
	// A binding row's edit.
	OBSHotkeyEdit(QWidget *parent, obs_key_combination_t original, OBSBasicSettings *settings);

	obs_key_combination_t loadedCombo = {};
	obs_key_combination_t combo = {};
	OBSBasicSettings *settingsDialog = nullptr;
	bool edited = false;
	// Written by the page's duplicate scan.
	bool duplicate = false;

	// The conflict mark follows `duplicate`; made on first need.
	void RefreshDuplicateMark();
	QAction *duplicateMark() const { return duplicateAction; }

	QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
	void KeyChanged(obs_key_combination_t combo);
	void SearchKey(obs_key_combination_t combo);

public slots:
	void HandleNewKey(obs_key_combination_t new_key);
	void ReloadKeyLayout();
	void ResetKey();
	void ClearKey();

protected:
	void keyPressEvent(QKeyEvent *event) override;
	void mousePressEvent(QMouseEvent *event) override;

private:
	void Init();
	void WatchKeyboardLayout();
	void ShowCombination();
	void CreateDuplicateAction();

	OBSSignal layoutSignal;
	QAction *duplicateAction = nullptr;
};

class OBSHotkeyLabel : public QLabel {
	Q_OBJECT

public:
	using QLabel::QLabel;

	QPointer<OBSHotkeyLabel> pairLabel;
	QPointer<OBSHotkeyWidget> bindingWidget;

	// Marks this label and its pair partner through "hotkeyPairHover".
	void SetPairHover(bool hover);
	// Also the tool tip of every binding of the row, present and to come.
	void SetToolTip(const QString &toolTip);

protected:
	void enterEvent(QEnterEvent *event) override;
	void leaveEvent(QEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;
};

class OBSHotkeyWidget : public QWidget {
	Q_OBJECT

public:
	OBSHotkeyWidget(QWidget *parent, obs_hotkey_id id, const std::string &name, OBSBasicSettings *settings,
			const std::vector<obs_key_combination_t> &combos = {});
	~OBSHotkeyWidget() override;

	obs_hotkey_id hotkeyId = OBS_INVALID_HOTKEY_ID;
	std::string hotkeyName;
	// A row whose loaded binding was not empty was removed.
	bool bindingRemoved = false;
	QPointer<OBSHotkeyLabel> nameLabel;
	QList<QPointer<OBSHotkeyEdit>> bindingEdits;
	QString rowToolTip;
	QList<QPointer<QPushButton>> removeButtonList;
	QList<QPointer<QPushButton>> revertButtonList;
	bool applyingBindings = false;
	OBSBasicSettings *settingsDialog = nullptr;

	void FillBindingRows(const std::vector<obs_key_combination_t> &combos);
	void InsertBindingRow(obs_key_combination_t combo, int index = -1);
	void RemoveBindingRow(int index, bool markChanged = true);
	bool HasChanges() const;
	void CommitBindings();
	void CollectCombinations(std::vector<obs_key_combination_t> &combos) const;
	// Writes the rows into the engine; the rows stay as they are.
	void StoreBindings(std::vector<obs_key_combination_t> &combos);

signals:
	void KeyChanged();
	void SearchKey(obs_key_combination_t combo);

public slots:
	// The engine reports changed bindings of some hotkey: another writer's
	// change of this one rebuilds the rows from the engine.
	void HandleChangedBindings(obs_hotkey_id id);

protected:
	void enterEvent(QEnterEvent *event) override;
	void leaveEvent(QEvent *event) override;

private:
	static void OnEngineBindingsChanged(void *data, calldata_t *params);

	OBSSignal bindingsSignal;
};

#pragma once
// The form of one libobs object's property list: a row per visible property,
// every edit written into the settings, applied to the object at once and
// reported to the owner half a second after the last change of a burst.

#include "vertical-scroll-area.hpp"

#include <obs.hpp>

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class OBSPropertiesView;
class QFormLayout;
class QLabel;
class QLayout;
class QComboBox;
class QPushButton;
class QVBoxLayout;
class VTOCommonScrollBar;
class VTORadioButtonGroup;

using PropertiesReloadCallback = std::function<obs_properties_t *(void *object)>;
using PropertiesTypeReloadCallback = std::function<obs_properties_t *(const char *typeId)>;
using PropertiesUpdateCallback = std::function<void(void *object, obs_data_t *oldSettings, obs_data_t *newSettings)>;
using PropertiesApplyCallback = std::function<void(void *object, obs_data_t *settings)>;

// The reporter of one control of the form. The view's rows hold it; a
// handler may hold it too while a modal dialog runs.
class WidgetInfo : public QObject, public std::enable_shared_from_this<WidgetInfo> {
	Q_OBJECT
	friend class OBSPropertiesView;

public:
	WidgetInfo(OBSPropertiesView *view, obs_property_t *property, QWidget *widget);
	~WidgetInfo() override;

	obs_property_t *Property() const { return property; }
	QWidget *Widget() const { return widget; }
	OBSPropertiesView *View() const { return view; }

	// Still one of the view's rows: a rebuild takes the old rows out.
	bool InForm() const;

	void CommitChange(const char *setting);
	void SetViewInChange(bool inChange);
	void TogglePasswordEcho(bool show);

	// Value row handlers: write the control's value into the settings.
	void StoreBool(const char *name);
	void StoreInt(const char *name);
	void StoreFloat(const char *name);
	void StoreText(const char *name);
	bool PickPath(const char *name);

	virtual void StoreListValue(const char *name);
	// Starts the camera app on a lens device; the flags change nothing.
	void OpenCamDeckForDevice(const QString &deviceName, bool webcam, bool mobile);
	// The colour dialog's handler: commits itself, so always false.
	bool PickColor(const char *name, bool alpha);
	void PressButton(const char *name);
	// The font dialog's handler: false when the user cancelled.
	bool PickFont(const char *name);
	void StoreGroupChecked(const char *name);
	// The editable list's entries, from the widget, into the settings; commits.
	void StoreEditList();

public slots:
	virtual void ControlChanged();
	void CheckValue();
	void EditListAdd();
	void EditListAddText();
	void EditListAddFiles();
	void EditListAddDir();
	void EditListRemove();
	void EditListEdit();
	void EditListUp();
	void EditListDown();

protected:
	// The burst's deferred notification.
	void UpdateTimerFired();

	OBSPropertiesView *view;
	// The view may die while a handler holds this info.
	QPointer<OBSPropertiesView> viewGuard;
	obs_property_t *property;
	QWidget *widget;
	QPointer<QTimer> updateTimer;
	bool recentlyUpdated = false;
	OBSDataAutoRelease oldSettings;
};

// Held while a row's handler runs (a modal dialog, a property callback): a
// reload asked for meanwhile would free the property list the handler is
// using, so it waits until the outermost handler has ended.
class PropertiesHandlerScope {
public:
	explicit PropertiesHandlerScope(OBSPropertiesView *view);
	~PropertiesHandlerScope();
	PropertiesHandlerScope(const PropertiesHandlerScope &) = delete;
	PropertiesHandlerScope &operator=(const PropertiesHandlerScope &) = delete;

private:
	QPointer<OBSPropertiesView> view;
};

class OBSPropertiesView : public VScrollArea {
	Q_OBJECT
	friend class WidgetInfo;
	friend class PropertiesHandlerScope;

public:
	OBSPropertiesView(obs_data_t *settings, obs_object_t *object, PropertiesReloadCallback reloadCallback,
			  PropertiesUpdateCallback updateCallback, PropertiesApplyCallback applyCallback,
			  int labelMinWidth = 0);
	OBSPropertiesView(obs_data_t *settings, void *object, PropertiesReloadCallback reloadCallback,
			  PropertiesUpdateCallback updateCallback, PropertiesApplyCallback applyCallback,
			  int labelMinWidth = 0);
	OBSPropertiesView(obs_data_t *settings, const char *typeId, PropertiesTypeReloadCallback reloadCallback,
			  int labelMinWidth = 0, bool compactBottom = false);
	~OBSPropertiesView() override;

	// The edited object while it lives: the weak object's target, else the
	// plain pointer. Not a reference.
	void *GetObject() const;
	// A new reference to the source behind the object, or null.
	OBSSourceAutoRelease GetSource() const;
	// "" without a source.
	std::string GetSourceId() const;
	obs_data_t *GetSettings() const { return settings; }
	obs_properties_t *GetProperties() const { return properties.get(); }
	bool DeferUpdate() const { return deferUpdates; }
	QWidget *Container() const { return container; }
	QLayout *TopLayout() const { return topLayout; }
	bool InControlChange() const { return inControlChange; }
	// A row's handler runs; a reload then waits for its end.
	bool InHandler() const { return handlerDepth > 0; }

	void SetLimitContainerWidth(bool limit) { limitContainerWidth = limit; }
	void SetGrowToContent(bool grow) { growToContent = grow; }

	// The settings straight to the object: through the update callback when
	// there is one, else the apply callback.
	void PushSettings();
	// The shown text of every list row into the settings.
	void CheckValues();
	// Appends a button under the last row, above the bottom spacer.
	void AddBottomButton(QPushButton *button);

	void AddPropertyRowPublic(obs_property_t *property, QFormLayout *layout) { AddPropertyRow(property, layout); }

	// The row builders' shared steps.
	void FinishRow(obs_property_t *property, QFormLayout *layout, QLabel *&label, QWidget *widget, bool warning);
	void AddRowSpacing(int type, QFormLayout *layout);
	QWidget *WrapWithHelpIcon(QWidget *widget, const QString &toolTip, const char *propertyName = nullptr,
				  const QVariant &value = QVariant());
	QWidget *AttachRowInfo(obs_property_t *property, QWidget *control, const char *changeSignal);
	void LoadPropertiesNow(bool refresh);
	// The rows of a view made to wait for them; the plain view makes its
	// rows on its first turn.
	virtual void LoadRows(bool = true) {}

	// The lens camera helpers.
	bool IsLensSource() const;
	int LensIndexOfSource() const;

	void ApplyChangeNow(obs_property_t *property);
	// The colour picked for the row named name, found again after the dialog.
	void ApplyPickedColor(const QByteArray &name, const QColor &color, bool alpha);

	// The page frame.
	void UpdateContainerMargins();
	void SaveScrollPosition(int &h, int &v);
	void RestoreScrollPosition(int h, int v);
	void AddFiltersButtonRow(bool hasNoProperties, const std::string &sourceId);
	// The chat-template page's save button: the source's settings as a new My Theme.
	void SaveChatTemplate();

signals:
	void PropertiesResized();
	void Changed();
	void PropertiesRefreshed();
	void reloadOldSettings();

public slots:
	void OnShowScrollBar(bool isShow);
	void OnOpenVeltoLensClicked();
	virtual void ReloadProperties();
	virtual void RefreshProperties();
	void SignalChanged();

protected:
	virtual void AddIntRow(obs_property_t *property, QFormLayout *layout, QLabel **label);
	virtual QWidget *AddListRow(obs_property_t *property, bool &warning);
	virtual void AddPropertyRow(obs_property_t *property, QFormLayout *layout);
	// The info of a new row, appended to rows.
	virtual std::shared_ptr<WidgetInfo> MakeRowInfo(obs_property_t *property, QWidget *widget);
	// A row built by its builder gets the focus back after a rebuild.
	void NoteFocus(obs_property_t *property, QWidget *widget);

	QWidget *AddBoolRow(obs_property_t *property);
	void AppendListItem(QComboBox *combo, obs_property_t *property, size_t index);
	void AppendRadioItem(VTORadioButtonGroup *group, QFormLayout *layout, obs_property_t *property,
			     const QVariant &current, size_t index);
	void AddColorRow(obs_property_t *property, QFormLayout *layout, QLabel **label, bool alpha);
	QWidget *AddButtonRow(obs_property_t *property);
	void AddFloatRow(obs_property_t *property, QFormLayout *layout, QLabel **label);
	QWidget *AddTextRow(obs_property_t *property, QFormLayout *layout, QLabel **label);
	void AddPathRow(obs_property_t *property, QFormLayout *layout, QLabel **label);
	void AddFontRow(obs_property_t *property, QFormLayout *layout, QLabel **label);
	void AddGroupRow(obs_property_t *property, QFormLayout *layout);
	void AddEditableListRow(obs_property_t *property, QFormLayout *layout, QLabel **label);
	void AddEditListButton(QVBoxLayout *layout, WidgetInfo *info, const char *themeId, const char *slot);
	void AddFrameRateRow(obs_property_t *property, bool &warning, QFormLayout *layout, QLabel **label);
	// Types whose rows come later: one log line a type and view.
	void NoRowYet(obs_property_t *property, int type);

	void controlChangedToRefresh(obs_property_t *property, const char *setting);
	void updateTimerUiClickStatus(bool value);
	// The information label's links: http(s) only, after asking.
	void OpenInfoLink(const QString &link);

	void resizeEvent(QResizeEvent *event) override;

	QLayout *topLayout = nullptr;
	int lastRowType = 0;
	VTOCommonScrollBar *scrollBar = nullptr;
	bool limitContainerWidth = false;
	bool showFiltersButton = false;
	bool inControlChange = false;
	int handlerDepth = 0;
	bool reloadPending = false;
	// Set by the constructors of derived views while they run.
	bool constructing = false;
	bool inFirstReload = false;
	// What the rows made at construction stand on; empty when none were
	// made then, or their list cannot be compared.
	std::string constructionRows;
	std::string constructionSettings;
	QWidget *container = nullptr;
	std::unique_ptr<obs_properties_t, decltype(&obs_properties_destroy)> properties{nullptr,
											&obs_properties_destroy};
	OBSData settings;
	OBSWeakObjectAutoRelease weakObject;
	void *rawObject = nullptr;
	std::string typeId;
	PropertiesReloadCallback reloadCallback;
	PropertiesUpdateCallback updateCallback;
	PropertiesApplyCallback applyCallback;
	int labelMinWidth = 0;
	std::vector<std::shared_ptr<WidgetInfo>> rows;
	// Every info made for this view, rows or not (a control's own connection
	// may keep one): the view's end lets them all go first.
	QList<QPointer<WidgetInfo>> infos;
	std::string focusName;
	QWidget *focusWidget = nullptr;
	bool deferUpdates = false;
	bool growToContent = false;
	bool compactBottom = false;
	QPointer<QPushButton> chatTemplateSaveButton;
	std::set<int> typesWithoutRow;

private:
	void Init();
	void ReloadPropertiesBase(bool refresh);
};

// The lens device of a name: "VELTO Lens 1" to "3" give 0 to 2, else -1.
int LensIndexOfDeviceName(const QString &deviceName);
void ShowCamDeckInstallPrompt(QWidget *parent, bool mobile);
// setDisabled on every widget below object, at any depth.
void SetChildWidgetsDisabled(QObject *object, bool disabled);
bool HasPropertyAndName(QObject *object, const char *propertyName, const QString &text);

// A list item's value and a list setting's value as one variant type per
// format (64-bit integer, double, UTF-8 bytes, bool); invalid otherwise.
QVariant ListItemValue(obs_property_t *property, size_t index);
QVariant SettingAsListValue(obs_data_t *settings, const char *name, obs_combo_format format, bool autoselect = false);
// A stored font object ("face", "style", "size", "flags") into font; with
// limitSize the size stays at most max(the font's own size, 28).
void font_from_data(obs_data_t *fontObject, QFont &font, bool limitSize);
// 0xAABBGGRR as libobs stores colours.
QColor ColorFromSetting(uint32_t value);
uint32_t ColorToSetting(const QColor &color);
// The colour rows of the studio's own kinds.
void PaintColorLabel(QLabel *label, uint32_t value, bool framed);
void SetColorLayoutEnabled(QLayout *layout, bool enabled);
// The styles a font row offers for a family; the box's signals stay quiet.
void FillFontStyles(const QString &family, QComboBox *box);

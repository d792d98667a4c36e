#pragma once
// The properties view every window of the studio makes: the engine's
// property types plus the studio's own kinds and per-source page rules.

#include "main/VTOGetPropertiesThread.h"
#include "properties-view.hpp"

#include <QList>
#include <QPointer>
#include <QPushButton>

#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QTimer;
class QVBoxLayout;
class ImageAPNGButton;
class QButtonGroup;
class QPlainTextEdit;
class VTOCheckBox;
class VTORadioButtonGroup;
class VTOPropertiesView;

class VTOWidgetInfo : public WidgetInfo {
	Q_OBJECT

public:
	VTOWidgetInfo(VTOPropertiesView *view, obs_property_t *property, QObject *control);

	QObject *Control() const { return control; }
	// The region button's handler: the chosen rectangle is applied when it arrives.
	void SelectRegion(const char *settingName);
	// With the listen flag, a click on the listen button flips listening
	// and a new item while listening ends it.
	void StoreListValue(const char *name) override;

	// The chat-template rows' handlers: each rewrites its nested object.
	void StoreChatDisplay(const char *name);
	void StoreChatLine(const char *name);
	void StoreChatMotion(const char *name);
	void StoreChatFont(const char *name);
	void StoreChatTextColor(const char *name);
	void StoreChatBackgroundColor(const char *name);
	void StoreChatThemeButton(const char *name);
	void StoreChatFontSize(const char *name);

	// The text-motion page rows' handlers: the checked id of the row's group.
	void StoreTMTab(const char *name);
	// The template tab and the template list: only an id >= 0.
	void StoreTMTemplateChoice(const char *name);

	// The text-motion text rows' handlers: each rewrites its nested object.
	void StoreTMTextContent(const char *name);
	void StoreTMText(const char *name);
	void StoreTMMotion(const char *name);
	void StoreTMColor(const char *name);

	// The colour check box: its box applies at once, its button picks.
	// False: nothing more to commit.
	bool StoreColorCheckbox(const char *name);
	void StoreFontSimple(const char *name);

	// The group rows' handlers. False: nothing to commit.
	bool BoolGroupClicked(const char *name);
	// The source acts on the click itself; nothing is committed.
	void ButtonGroupClicked();
	void StoreCustomGroupValue(const char *name);
	// The sponsor row's group: its checked id is the sponsorship type.
	void StoreZibboSponsorType(const char *name);
	void ImageGroupClicked(const char *name);
	void StoreVisualizerValue(const char *name);
	// The template list: the chosen tile's value.
	void StoreTemplateListValue(const char *name);
	// The mobile name row's button: the source acts, and may ask for a rebuild.
	void MobileNameClicked();

signals:
	void PropertyUpdateNotify();

public slots:
	void UserOperation() {}
	void ControlChanged() override;
	// The virtual-background picker's signals; each commits what it changed.
	void VirtualBackgroundResourceMotionDisabledChanged(bool motionDisabled);
	void VirtualBackgroundResourceSelected(const QString &itemId, int type, const QString &resourcePath,
					       const QString &staticImgPath, const QString &thumbnailPath,
					       bool veltoResource, const QString &foregroundPath,
					       const QString &foregroundStaticImgPath);
	void VirtualBackgroundResourceDeleted(const QString &itemId);
	void VirtualBackgroundMyResourceDeleteAll(const QStringList &itemIds);

private:
	// Marks the theme changed, copies the object's known keys into a new
	// object, lets change write the control's value into it and stores it.
	void RewriteChatObject(const char *name, const std::function<void(obs_data_t *newObject)> &change);
	// The colour pick of a chat colour label; false when nothing is to be written.
	bool PickChatColor(QLabel *label, QColor &color);

	QObject *control;
};

class VTOPropertiesView : public OBSPropertiesView {
	Q_OBJECT

public:
	VTOPropertiesView(obs_data_t *settings, obs_object_t *object, PropertiesReloadCallback reloadCallback,
			  PropertiesUpdateCallback updateCallback, PropertiesApplyCallback applyCallback,
			  int labelMinWidth = 0, int unused = -1, bool showFiltersButton = false,
			  bool unusedFlag = false, bool originalPressed = false, bool refreshNow = true,
			  bool loadNow = true);
	VTOPropertiesView(QObject *receiver, obs_data_t *settings, obs_object_t *object,
			  PropertiesReloadCallback reloadCallback, PropertiesUpdateCallback updateCallback,
			  PropertiesApplyCallback applyCallback, int labelMinWidth = 0, int unused = -1,
			  bool showFiltersButton = false, bool unusedFlag = false, bool originalPressed = false,
			  bool refreshNow = true, bool loadNow = true);
	VTOPropertiesView(obs_data_t *settings, void *object, PropertiesReloadCallback reloadCallback,
			  PropertiesUpdateCallback updateCallback, PropertiesApplyCallback applyCallback,
			  int labelMinWidth = 0, int unused = -1, bool showFiltersButton = false,
			  bool unusedFlag = false, bool originalPressed = false, bool refreshNow = true,
			  bool loadNow = true);
	VTOPropertiesView(QObject *receiver, obs_data_t *settings, const char *typeId,
			  PropertiesTypeReloadCallback reloadCallback, int labelMinWidth = 0, int unused = -1,
			  bool showFiltersButton = false, bool unusedFlag = false, bool originalPressed = false,
			  bool refreshNow = true, bool loadNow = true, bool showKeyframeHint = false,
			  bool compactBottom = false);
	VTOPropertiesView(obs_data_t *settings, const char *typeId, PropertiesTypeReloadCallback reloadCallback,
			  int labelMinWidth = 0, int unused = -1, bool showFiltersButton = false,
			  bool unusedFlag = false, bool originalPressed = false, bool refreshNow = true,
			  bool loadNow = true, bool showKeyframeHint = false, bool compactBottom = false);
	~VTOPropertiesView() override;

	// The rows a view made with loadNow false has not made yet, as its
	// constructor would have: the first turn keeps them while nothing changed.
	void LoadRows(bool refreshNow = true) override;

	bool OriginalPressed() const { return originalPressed; }
	// A camera or lens source: its list is built on the getter thread.
	bool IsCameraSource() const;
	QWidget *LoadingTip() const { return loadingTip; }
	QPushButton *ChatTemplateSaveButton() const { return chatTemplateSaveButton; }
	const QList<QPointer<VTOCheckBox>> &ChatPlatformCheckBoxes() const { return chatPlatformCheckBoxes; }

	// The chat-template rows' line builders.
	void AddRadioLine(int count, QHBoxLayout *box, VTORadioButtonGroup *group, const QStringList &texts,
			  bool showTexts, QWidget *parent);
	void AddSliderLine(obs_property_t *property, int index, int minimum, int maximum, int step, int value,
			   QHBoxLayout *box, bool percent, bool icons, const QString &labelText, int offset);
	void AddColorLine(obs_property_t *property, QGridLayout *grid, QCheckBox *check, const QString &sliderLabel,
			  int type, bool percent, int offset);
	void AddCheckBoxLine(QCheckBox **out, obs_property_t *property, QWidget *frame, int index, const QString &text,
			     bool checked, bool locked);
	QHBoxLayout *AddColorButton(obs_property_t *property, const char *colorKey, int index);

signals:
	void OpenFilters();
	void ColorFilterValueChanged(int value);
	void OpenStickers();
	void OpenMusicButtonClicked(OBSSource source);
	void okButtonControl(bool enable);

public slots:
	void ReloadProperties() override;
	void RefreshProperties() override;
	void OnColorFilterOriginalPressed(bool state) { originalPressed = state; }
	void OnIntValueChanged(int value) { (void)value; }
	void UpdateColorFilterValue(int value, bool isOriginal)
	{
		(void)value;
		(void)isOriginal;
	}
	void OnVirtualBackgroundResourceOpenFilter();
	void PropertyUpdateNotify(const QString &name);
	void ResetProperties(obs_properties_t *newProperties);
	void CheckEnumTimeout();
	void OnPropertiesArrived(const PropertiesParam_t &param);
	// A my-theme template was removed: sources that used it start afresh.
	void removeCustomChatTemplate(int removeTemplateId);

protected:
	void AddIntRow(obs_property_t *property, QFormLayout *layout, QLabel **label) override;
	QWidget *AddListRow(obs_property_t *property, bool &warning) override;
	void AddPropertyRow(obs_property_t *property, QFormLayout *layout) override;
	std::shared_ptr<WidgetInfo> MakeRowInfo(obs_property_t *property, QWidget *widget) override;

	void AddLine(obs_property_t *property, QFormLayout *layout, QLabel **label);
	QWidget *AddTextContent(obs_property_t *property);
	void AddTips(obs_property_t *property, QFormLayout *layout);
	void AddNoPropertiesTip(obs_property_t *property, QFormLayout *layout, QLabel **label);
	QWidget *AddSwitch(obs_property_t *property, QFormLayout *layout);
	void AddBoolLeft(obs_property_t *property, QFormLayout *layout, int mode);
	QWidget *AddRegionSelect(obs_property_t *property);
	void AddBgmList(obs_property_t *property, QFormLayout *layout);

	void AddChatDisplayRow(obs_property_t *property, QFormLayout *layout, QLabel **label);
	void AddChatLineRow(obs_property_t *property, QFormLayout *layout, QLabel **label);
	void AddChatMotionRow(obs_property_t *property, QFormLayout *layout, QLabel **label);
	void AddChatFontRow(obs_property_t *property, QFormLayout *layout, QLabel **label);
	void AddChatTextColorRow(obs_property_t *property, QFormLayout *layout, QLabel **label);
	void AddChatBackgroundColorRow(obs_property_t *property, QFormLayout *layout, QLabel **label);
	void AddChatThemeButtonsRow(obs_property_t *property, QFormLayout *layout);
	void AddChatFontSizeRow(obs_property_t *property, QFormLayout *layout);
	// The row frame the six share: the header label and the inner form.
	QFormLayout *BeginChatRow(obs_property_t *property, QLabel **label, bool colourRow);
	void EndChatRow(QFormLayout *layout, QFormLayout *inner, QLabel *header, int before, int below);

	// The text-motion page rows; they add their own form rows.
	void AddTMTabRow(obs_property_t *property, QFormLayout *layout);
	void AddTMTemplateTabRow(obs_property_t *property, QFormLayout *layout);
	void AddTMTemplatesUnavailableRow(QFormLayout *layout);
	void AddTMTemplateListRow(obs_property_t *property, QFormLayout *layout);
	void AddChatTemplateListRow(obs_property_t *property, QFormLayout *layout);
	// The text-motion text rows; the text row hands back its header label.
	void AddTMTextContentRow(obs_property_t *property, QFormLayout *layout);
	void AddTMContentEditors(obs_property_t *property, int count, obs_data_t *object, QHBoxLayout *box);
	void OnTMContentEdited(QPlainTextEdit *editor, VTOWidgetInfo *info);
	QLabel *AddTMTextRow(obs_property_t *property, QFormLayout *layout);
	QLabel *AddTMMotionRow(obs_property_t *property, QFormLayout *layout);
	QLabel *AddTMColorRow(obs_property_t *property, QFormLayout *layout);
	// A line of preset colour tiles of a line type (0 text, 1 background).
	void AddTMColorListLine(obs_property_t *property, QGridLayout *grid, int row, int type, long long current,
				const QString &list);
	void AddTMButtonLine(int count, obs_data_t *object, QHBoxLayout *box, QButtonGroup *group, int kind,
			     const QStringList &names, bool withTexts);
	// The family and style boxes side by side, both stored on change: the
	// stored family alone first, the system's families once the page shows.
	QHBoxLayout *AddFontBoxes(obs_property_t *property, QString family, const QString &style,
				  QComboBox **familyOut = nullptr);

	// The small object rows; the label out-argument is used by the font row.
	void AddColorCheckbox(obs_property_t *property, QFormLayout *layout, QLabel **label);
	void AddColorAlphaCheckbox(obs_property_t *property, QFormLayout *layout, QLabel **label);
	void AddFontSimple(obs_property_t *property, QFormLayout *layout, QLabel **label);

	// The group rows: their items come from the group accessors.
	void AddBoolGroup(obs_property_t *property, QFormLayout *layout);
	void AddButtonGroup(obs_property_t *property, QFormLayout *layout);
	void AddCustomGroup(obs_property_t *property, QFormLayout *layout, QLabel **label);
	void AddImageGroup(obs_property_t *property, QFormLayout *layout, QLabel **label);
	void AddVisualizerCustomGroup(obs_property_t *property, QFormLayout *layout, QLabel **label);

	// The host model's tiles; they may arrive after the row is built.
	void AddTemplateList(obs_property_t *property, QFormLayout *layout);

	// The sponsor source's type choice and studio link; no form, no row.
	void AddZibboSponsor(obs_property_t *property, QFormLayout *layout);

	// The camera sources' rows; those given a form add nothing without one.
	void AddGuideLabel(obs_property_t *property, QFormLayout *layout);
	void AddMobileHelp(obs_property_t *property, QFormLayout *layout);
	QWidget *AddMobileName(obs_property_t *property);
	QWidget *AddMobileState(obs_property_t *property);
	void AddCameraVirtualBackgroundState(obs_property_t *property, QFormLayout *layout, QLabel **label);
	// The picker fills the background-template page's box.
	void AddVirtualBackgroundResource(obs_property_t *property, QVBoxLayout *layout);

	// Lays the group's template buttons out four a row; the tab is unused.
	void FillTMTemplateGrid(int tab, const QString &groupName, QGridLayout *grid);

private:
	QList<QPointer<VTOCheckBox>> chatPlatformCheckBoxes;
	// The animated tiles of the image-group rows.
	QList<QPointer<ImageAPNGButton>> animatedTiles;

	void Setup(bool showFilters, bool refreshNow, bool loadNow);
	// The helpers' template buttons outlive the form they are laid out in.
	void DetachTemplateButtons();

	bool originalPressed = false;
	QPointer<QWidget> loadingTip;
	QPointer<QTimer> enumTimer;
	quint64 propertiesRequestId = 0;
	bool skipQueuedFirstReload = false;
	bool templatesReloadPending = true;
	bool templateTabClicked = false;
	QObject *settingsReceiver = nullptr;
	bool showKeyframeHint = false;
};

#pragma once
// The dialog in which the user edits one source: a live preview above the
// form, the settings as they were for Cancel, one undo entry for OK.

#include <libwidgetkit/VTODialogView.h>

#include <obs.hpp>
#include <util/config-file.h>

#include <QPointer>

#include <atomic>
#include <memory>
#include <string>

class OBSBasic;
class OBSQTDisplay;
class QAbstractButton;
class QFrame;
class QSplitter;
class QVBoxLayout;
class VTODialogButtonBox;
class OBSPropertiesView;

class QLabel;

class OBSBasicProperties : public VTODialogView {
	Q_OBJECT

public:
	OBSBasicProperties(QWidget *parent, OBSSource source);
	~OBSBasicProperties() override;

	OBSSource GetSource() const { return source; }
	void ReloadViewProperties();
	OBSPropertiesView *View() const { return view; }
	OBSQTDisplay *Preview() const { return preview; }
	// Why the source shows nothing, above its properties; hidden while it can
	// tell of nothing.
	QLabel *ProblemLabel() const { return problemLabel; }
	VTODialogButtonBox *ButtonBox() const { return buttonBox; }
	bool TransitionDirection() const { return direction; }
	obs_source_t *TransitionClone() const { return sourceClone; }

	// Where a source of sourceCX x sourceCY pixels is drawn in an area of
	// cx x cy, each side at least 1: fitted and centred.
	struct Placement {
		int x, y, width, height;
		float scale;
	};
	static Placement FitAndCenter(uint32_t sourceCX, uint32_t sourceCY, uint32_t cx, uint32_t cy);
	// The source preview's placement: the chat sources are drawn at their
	// own width, centred and bottom-aligned; chatTemplate is the chat
	// template source's "Chat.Template.List".
	static Placement PreviewPlacement(const char *sourceId, int64_t chatTemplate, uint32_t sourceCX,
					  uint32_t sourceCY, uint32_t cx, uint32_t cy, double pixelRatio);

	// The draw callbacks hold the dialog: tests count the calls made after
	// they were removed.
	static int DrawCallsAfterRemoval();
	// Dialogs that released what their preview draws while it still drew.
	static int SourcesReleasedWhileDrawing();
	bool DrawCallbacksActive() const;
	// The configuration the size is kept in, instead of the application's.
	static void SetGlobalConfigForTests(config_t *config);
	// The global configuration the dialogs read and write (the test's when set).
	static config_t *DialogGlobalConfig();

public slots:
	void on_buttonBox_clicked(QAbstractButton *button);
	void AddPreviewButton();
	void PlayTransitionPreview();

protected:
	// With rowsLater the form's rows wait for LoadRows(): a window that
	// applies its style sheet in its own constructor has every row styled
	// once, under the whole sheet, instead of again for each change above it.
	OBSBasicProperties(QWidget *parent, OBSSource source, bool rowsLater);
	void LoadRows();

	void reject() override;
	void closeEvent(QCloseEvent *event) override;
	void paintEvent(QPaintEvent *event) override;
	void moveEvent(QMoveEvent *event) override;
	void showEvent(QShowEvent *event) override;

	// Before a Cancel or a Discard puts the settings the dialog opened with
	// back: what of them is gone meanwhile goes from them.
	virtual void ForgetGoneOldSettings() {}
	// 0 when the settings are as they were when the dialog opened.
	int SettingsDiffer() const;
	bool AskResetDefaults();
	bool AskSaveChanges();
	void SaveSizeAndStopDrawing();
	void UpdateDisplayColorSpaces();

	static void RenderSourcePreview(void *data, uint32_t cx, uint32_t cy);
	static void RenderTransitionPreview(void *data, uint32_t cx, uint32_t cy);
	static void OnSourceRemoved(void *data, calldata_t *params);
	static void OnSourceRenamed(void *data, calldata_t *params);
	static void OnUpdateProperties(void *data, calldata_t *params);

	OBSBasic *main;
	bool acceptClicked = false;
	OBSSource source;
	OBSSignal removeSignal;
	OBSSignal renameSignal;
	OBSSignal updatePropertiesSignal;
	OBSDataAutoRelease oldSettings;
	OBSPropertiesView *view = nullptr;
	OBSSourceAutoRelease sourceA;
	OBSSourceAutoRelease sourceB;
	OBSSourceAutoRelease sourceClone;
	bool direction = true;
	bool editCommitted = false;
	std::atomic<double> pixelRatio{1.0};
	// The chat overlay's theme, for the preview's placement on the graphics thread.
	std::atomic<int64_t> chatTemplateShown{0};
	std::string sourceId;
	// The size remembered from the last close was applied.
	bool storedSizeUsed = false;

	QVBoxLayout *verticalLayout = nullptr;
	QSplitter *windowSplitter = nullptr;
	QFrame *previewFrame = nullptr;
	QVBoxLayout *previewLayout = nullptr;
	OBSQTDisplay *preview = nullptr;
	QFrame *propertiesFrame = nullptr;
	QVBoxLayout *propertiesLayout = nullptr;
	QLabel *problemLabel = nullptr;
	void RefreshProblem();
	QWidget *buttonboxWidget = nullptr;
	VTODialogButtonBox *buttonBox = nullptr;

private:
	void BuildForm();
	void CreateTransitionPreview();
	void RemoveDrawCallbacks();
	void RefreshLensOldSettings();

	bool drawCallbacksAdded = false;
	bool rowsLoaded = false;
	bool limitRowsWidth = false;
	QMetaObject::Connection screenConnection;
};

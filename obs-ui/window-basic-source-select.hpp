#pragma once
// The dialog that follows the add-source view: a new source of the chosen
// type under a unique name, or an existing one, goes into the current scene
// as a new item, undoably. Also the adding and naming helpers of paste.

#include <libwidgetkit/VTODialogView.h>

#include <obs.hpp>

#include <QModelIndex>
#include <QPointer>
#include <QSize>
#include <QString>

#include <memory>

class OBSBasic;
class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QVBoxLayout;
class VTOCheckBox;
class VTORadioButton;
class undo_stack;

// What one scene update adds; the pointers, when set, win over ownTransform.
struct SourceAddRecord {
	obs_source_t *source = nullptr;
	bool visible = true;
	const obs_transform_info *transform = nullptr;
	const obs_sceneitem_crop *crop = nullptr;
	const obs_blending_method *blendMethod = nullptr;
	const obs_blending_type *blendMode = nullptr;
	obs_sceneitem_t *item = nullptr;
	// Under the scene's other items (a background), not above them.
	bool atBottom = false;

	bool useOwnTransform = false;
	obs_transform_info ownTransform = {{0.0f, 0.0f},    0.0f, {1.0f, 1.0f}, OBS_ALIGN_LEFT | OBS_ALIGN_TOP,
					   OBS_BOUNDS_NONE, 0,    {0.0f, 0.0f}};
};

// One copied item, with its vertical twin's attributes.
struct CopiedSourceRecord {
	obs_weak_source_t *weakSource = nullptr;
	bool visible = true;
	obs_sceneitem_crop crop = {};
	obs_transform_info transform = {};
	obs_blending_method blendMethod = OBS_BLEND_METHOD_DEFAULT;
	obs_blending_type blendMode = OBS_BLEND_NORMAL;

	obs_weak_source_t *verticalWeakSource = nullptr;
	bool verticalVisible = true;
	obs_sceneitem_crop verticalCrop = {};
	obs_transform_info verticalTransform = {};
	obs_blending_method verticalBlendMethod = OBS_BLEND_METHOD_DEFAULT;
	obs_blending_type verticalBlendMode = OBS_BLEND_NORMAL;
};

class OBSBasicSourceSelect : public VTODialogView {
	Q_OBJECT

public:
	// `id` must outlive the dialog. The caller runs exec() and then reads
	// newSource.
	OBSBasicSourceSelect(OBSBasic *parent, const char *id, undo_stack &undoStack);
	~OBSBasicSourceSelect() override;

	// Runs the dialog modally for one type id; `created` receives the source
	// made by the create-new choice. The dialog's result (1 = accepted).
	static int Run(OBSBasic *main, const char *id, OBSSource *created = nullptr);

	OBSSource newSource;

	// The form; tests and the style sheet reach the widgets by these names.
	VTORadioButton *createNew = nullptr;
	QLineEdit *sourceName = nullptr;
	VTORadioButton *selectExisting = nullptr;
	QListWidget *sourceList = nullptr;
	VTOCheckBox *sourceVisible = nullptr;
	QDialogButtonBox *buttonBox = nullptr;

private slots:
	void on_buttonBox_accepted();
	void on_buttonBox_rejected();

public slots:
	void SourceAdded(OBSSource source);
	void SourceRemoved(OBSSource source);

private:
	void buildForm();
	void connectChoices();
	void proposeName();
	void fillList();
	void recordAddExisting(const QString &sourceName, bool visible, obs_sceneitem_t *item);
	void recordAddNew(bool visible);

	QPointer<OBSBasic> main;
	const char *id;
	undo_stack &undoStack;
	QModelIndex lastSourceIndex;
};

// The default name proposal for a type: its display name, else "<name> <n>"
// for the first n from 2 no source has.
QString source_select_default_name(const char *id);

// Creates a source of the type under `name` and adds it to the main window's
// current scene. With a parent, an existing name is refused with a message.
bool add_new_source(OBSBasic *main, QWidget *parent, const char *id, const char *name, bool visible,
		    OBSSource &newSource);
// Adds the source (or a duplicate under a unique name) to the current scene.
void add_existing_source(OBSBasic *main, obs_source_t *source, bool visible, bool duplicate,
			 const obs_transform_info *transform, const obs_sceneitem_crop *crop,
			 const obs_blending_method *blendMethod, const obs_blending_type *blendMode,
			 obs_sceneitem_t **newItem);
void add_existing_source_by_name(OBSBasic *main, const char *name, bool visible, bool duplicate,
				 const obs_transform_info *transform, const obs_sceneitem_crop *crop,
				 const obs_blending_method *blendMethod, const obs_blending_type *blendMode,
				 obs_sceneitem_t **newItem = nullptr);
// Paste as reference (duplicate false) or as copy; releases the record's
// weak references.
void paste_copied_source(OBSBasic *main, CopiedSourceRecord record, bool duplicate);

// `name` when no source has it, else `format` (a "%s" and a "%d") with 2, 3,
// ... until the result is free. Free with bfree.
char *unique_duplicate_name(const char *name, const char *format);

// The scene-update step: `data` is a SourceAddRecord.
void add_source_to_scene(void *data, obs_scene_t *scene);

// The overlay types' default position and scale, from the canvas size, the
// source size and the size the preview is drawn at (0 when hidden).
void set_default_placement(SourceAddRecord &record, const char *id, QSize previewSize);

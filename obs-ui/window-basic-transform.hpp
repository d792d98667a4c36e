#pragma once
// The transform dialog of one scene item, and the item reset the dialog's
// Reset button and the dual-output group rule share.

#include <obs.hpp>

#include <libwidgetkit/VTODialogView.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class OBSBasic;
class QListWidgetItem;
class QPushButton;

struct TransformForm;

// Follows the selection of the scene on channel 0 and writes every edit into
// libobs at once; one undo step for the whole visit is recorded when it goes.
// Holds its own reference to the item, so the item outlives a removal from
// its scene while the dialog is open.
class OBSBasicTransform : public VTODialogView {
	Q_OBJECT

public:
	OBSBasicTransform(obs_sceneitem_t *item, OBSBasic *parent);
	~OBSBasicTransform() override;

	OBSSceneItem Item() const { return item; }
	QPushButton *ResetButton() const;
	QPushButton *CloseButton() const;

	// Row of the alignment combo boxes for libobs alignment bits; top left
	// for a value none of the nine rows has.
	static int AlignmentToIndex(uint32_t alignment);
	static uint32_t AlignmentOfIndex(int index);

public slots:
	void RefreshControls();
	void SetItemQt(OBSSceneItem newItem);
	void OnBoundsType(int index);
	void OnControlChanged();
	void OnCropChanged();
	void SetEnabled(bool enable);
	void OnSceneChanged(QListWidgetItem *current, QListWidgetItem *prev);

private:
	// One libobs signal connection, disconnected when dropped.
	struct SignalConnection {
		signal_handler_t *handler = nullptr;
		std::string signal;
		signal_callback_t callback = nullptr;
		void *param = nullptr;
		SignalConnection() = default;
		SignalConnection(signal_handler_t *h, const char *s, signal_callback_t c, void *p);
		SignalConnection(SignalConnection &&other) noexcept;
		SignalConnection &operator=(SignalConnection &&other) noexcept;
		SignalConnection(const SignalConnection &) = delete;
		SignalConnection &operator=(const SignalConnection &) = delete;
		~SignalConnection();
		void disconnect();
	};

	void BindScene(obs_scene_t *scene);
	void DropSceneConnections();
	void QueueItem(OBSSceneItem newItem);
	void SetTitleFor(obs_sceneitem_t *shown);
	static OBSSceneItem FirstSelectedItem(obs_scene_t *scene);

	static void HandleChannelChange(void *data, calldata_t *params);
	static void HandleItemTransform(void *data, calldata_t *params);
	static void HandleItemRemove(void *data, calldata_t *params);
	static void HandleItemSelect(void *data, calldata_t *params);
	static void HandleItemDeselect(void *data, calldata_t *params);
	static void HandleItemLocked(void *data, calldata_t *params);

	std::unique_ptr<TransformForm> form;
	OBSBasic *mainWindow = nullptr;
	// The strong reference lives on the interface thread; the handlers on
	// libobs threads compare against its atomic mirror only.
	OBSSceneItem item;
	std::atomic<obs_sceneitem_t *> shownItem{nullptr};
	SignalConnection channelChangeConnection;
	std::vector<SignalConnection> sceneConnections;
	// The scene the connections are on: once it is destroyed, so are they.
	OBSWeakSource boundScene;
	// A scene released while bound may still signal this dialog from its
	// destruction, which the dialog waits for before it goes.
	bool releasedSceneMaySignal = false;
	std::string undoState;
	std::atomic<bool> writingToItem{false};
	bool fillingControls = false;
};

// Rotation 0, alignment top-left, no bounds, no crop. With `keep` the place
// and scale stay; otherwise the item goes to the origin at scale 1, a
// chat-template item to the canvas centre at scale 1.
void reset_item_transform(const char *id, obs_source_t *source, obs_sceneitem_t *item, bool keep);

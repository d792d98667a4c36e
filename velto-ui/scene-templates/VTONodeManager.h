#pragma once
// The hub of the conversions between a scene template's node tree and the
// live scene collection: one node per node type, and the tables the nodes
// consult while one conversion runs.

#include "scene-template-nodes.hpp"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <obs.h>

#include <cstdint>

class VTOBaseNode;
class CopyFileWorker;
class QThread;
class SceneTemplateItem;

struct SourceReferenceSize {
	int32_t width = 0;
	int32_t height = 0;
	QString sourceId;
};

class VTONodeManager final : public SceneTemplateNodes {
	Q_OBJECT

public:
	// The names are what a template's "nodeType" fields hold.
	enum class NodeType {
		RootNode = 0,
		ScenesNode,
		SlotsNode,
		GroupNode,
		GameCaptureNode,
		MacScreenCaptureNode,
		WindowCaptureNode,
		DisplayCaptureNode,
		DisplayCapturePartNode,
		AudioInputCaptureNode,
		AudioOutputCaptureNode,
		AudioOutputCaptureNodeV2,
		AppAudioCaptureNode,
		Spout2CaptureNode,
		ImageNode,
		ImageSlideShowNode,
		TextNode,
		WebcamNode,
		MacosAvcaptureNode,
		MacosAvcaptureFastNode,
		VideoNode,
		VlcVideoNode,
		SceneItemNode,
		SceneSourceNode,
		WidgetNode,
		TransitionNode,
		VeltoChatNode,
		VeltoChatTemplateNode,
		VirtualTemplateNode,
		MusicPlaylistNode,
		ColorNode,
		ClockWidgetNode,
		TextTemplateNode,
		ViewerCountNode,
		AudioVisualizerNode,
		VeltoLensNode,
		VeltoMobileNode,
		VeltoStickerNode,
		VeltoGiphyNode,
		UndefinedNode,
	};
	Q_ENUM(NodeType)
	enum class SceneNodeType { Item = 0, Folder = 1 };
	Q_ENUM(SceneNodeType)

	static VTONodeManager &instance();
	~VTONodeManager() override;

	// 0, 3 (no node for the type), 5 (its source type is not available), or
	// the node's own readConfig result.
	int importNode(const QString &typeName, const QJsonObject &config, QJsonObject &out);
	bool exportNode(obs_data_t *settings, obs_data_t *privateSettings, NodeType type, QJsonObject &out,
			void *context);

	static NodeType nodeTypeFromName(const QString &name);
	static QString nodeTypeName(NodeType type);
	static QString sceneNodeTypeName(SceneNodeType type);
	NodeType nodeTypeOfSource(const QString &sourceId) const;
	// The source id this system installs for a template's source id: the
	// Linux module's for the Windows types that have one, else the same.
	static QString installedSourceId(const QString &templateSourceId);
	// Types with no module on this system that a template may still carry:
	// their items are left out of an installation, which goes on.
	static bool isLeftOutSourceId(const QString &templateSourceId);
	// Settings of a template's source as the installed type reads them, and
	// back.
	static QJsonObject installedSettings(const QString &templateSourceId, const QJsonObject &settings);
	static QJsonObject templateSettings(const QString &templateSourceId, const QJsonObject &settings);
	VTOBaseNode *node(NodeType type) const { return m_nodes.value(type); }
	int nodeCount() const { return int(m_nodes.size()); }

	bool hasAvailableReplacement(const QString &sourceId) const override;
	QString replacementSourceId(const QString &sourceId) const;
	SourceReferenceSize sourceReferenceSize(const QString &sourceId) const;

	void registerEntry(const QString &sceneItemId, const QJsonObject &entry);
	QJsonObject entry(const QString &sceneItemId) const;
	bool isEntryInGroup(const QString &sceneItemId) const;
	void setEntryInGroup(const QString &sceneItemId, bool inGroup);

	void setSceneExportIds(const QMap<QString, QString> &ids) override;
	void setItemExportIds(const QMap<obs_sceneitem_t *, QString> &ids) override;
	QString sceneExportId(const QString &sceneName) const;
	QString itemExportId(obs_sceneitem_t *item) const;

	void setTemplateDir(const QString &dir);
	// The template folder and the native separator.
	QString templateDir() const;
	void setExportDir(const QString &dir) override;
	void setExportName(const QString &name) override;
	// The staging folder of the running export, followed by the separator:
	// a fresh folder of its own inside the export folder, so that nothing
	// of the user's that lies there is filled or removed.
	QString exportFolder();
	// The package the running export writes: export folder + name + ".overlay".
	QString packagePath() const;

	// Queues the copy of an existing file or folder into the package.
	void requestCopy(const QString &src, const QString &dest);
	void startZip(const QString &name) override;
	// The running export failed: its queued copies end without a package
	// and its staging folder goes after them.
	void abandonExport() override;
	bool noPendingCopies() const override { return m_noPendingCopies; }
	// One export at a time: from its start until its zipFinished.
	void beginExport() override { m_exporting = true; }
	bool exportRunning() const override { return m_exporting; }
	CopyFileWorker *copyWorker() const { return m_worker; }
	QThread *workerThread() const { return m_thread; }

	void clearConversionState();

	// What the template being installed names that may not reach the stream
	// (a file outside its package, an address other than the web's): left out
	// of the collection, and told to the user once the install is over.
	void noteLeftOut(const QString &what);
	QStringList takeLeftOut() override;

	// Converts the template folder's config.json into output.json beside
	// it, the collection named name; outputPath is set before the write.
	// 0, or the code of what failed: 1 no config.json, 2 unreadable, 6 no
	// root, 7 output.json not written, or a node's code (3, 5, ...).
	int installTemplate(const QString &name, const QString &templateFolder, QString &outputPath) override;
	// Copies the folder tree's font files into the custom font folder and
	// registers that folder.
	void addFont(const QString &folder);
	// Created when missing.
	static QString templatesRootDir();
	static QString customFontDir();
	// A new, empty folder in the templates root for a package of this base
	// name: the name itself when it is a plain, unused one, else "Name-2"
	// and on ("template" for a name that is empty or a path), so that an
	// unpacked package never fills the root, the font folder or an
	// installed template. Empty when none can be made.
	static QString freshTemplateFolder(const QString &baseName);
	// The scene names of a downloaded template's config.json, in its order;
	// empty when the package or its config.json is missing.
	static QStringList getScenesNames(const SceneTemplateItem &item);

	// The base's names for the conversions above.
	QString newTemplateFolder(const QString &baseName) const override;
	bool exportRoot(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out) override;

private:
	VTONodeManager();
	void registerNode(NodeType type, VTOBaseNode *node);
	void onCopyFinished();
	void queueZip(const QString &name);

	QMap<NodeType, VTOBaseNode *> m_nodes;
	QMap<QString, NodeType> m_sourceTypes;
	QMap<QString, QString> m_sceneExportIds;
	QMap<QString, QJsonObject> m_entries;
	QMap<obs_sceneitem_t *, QString> m_itemExportIds;
	QString m_templateDir;
	QString m_exportDir;
	QString m_exportName;
	QString m_stagingDir;
	int32_t m_pendingCopies = 0;
	// Copies of abandoned exports still to finish; they come first.
	int32_t m_abandonedCopies = 0;
	CopyFileWorker *m_worker = nullptr;
	QThread *m_thread = nullptr;
	bool m_noPendingCopies = true;
	bool m_exporting = false;
	QMap<QString, QString> m_replacements;
	QMap<QString, SourceReferenceSize> m_referenceSizes;
	QStringList m_leftOut;
};

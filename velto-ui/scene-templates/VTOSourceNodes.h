#pragma once
// The source types that need more than the default conversions.

#include "VTOBaseNode.h"

#include <cstdint>

// A browser source: its settings, private settings and type. A page of a
// local file travels in the package; what it opens is that file or a web
// address, never another file of the installing machine.
class VTOBrowserNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;

	bool exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context) override;
	int readConfig(const QJsonObject &config) override;
};

// A virtual background: a picture or clip of the user's own travels in the
// package; a downloaded one is named within the studio's resources, where the
// source keeps it.
class VTOBackgroundTemplateNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;

	bool exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context) override;
	int readConfig(const QJsonObject &config) override;
};

// A camera: its size and settings (devices are the importing machine's).
class VTOCameraNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;

	int readConfig(const QJsonObject &config) override;
};

// A game capture and its placeholder picture.
class VTOGameCaptureNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;

	int readConfig(const QJsonObject &config) override;
	void writeOutput(QJsonObject &out) override;
	bool exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context) override;

private:
	QString m_placeholderFile;
	int32_t m_width = 0;
	int32_t m_height = 0;
};

// An image source: only its picture travels.
class VTOImageNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;

	int readConfig(const QJsonObject &config) override;
	void writeOutput(QJsonObject &out) override;
	bool exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context) override;

private:
	QString m_file;
};

// A slide show: its pictures and folders travel.
class VTOImageSlideShowNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;

	int readConfig(const QJsonObject &config) override;
	bool exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context) override;
};

// A media source: its file travels, and it loops once installed.
class VTOMediaNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;

	int readConfig(const QJsonObject &config) override;
	void writeOutput(QJsonObject &out) override;
	bool exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context) override;

private:
	QString m_localFile;
};

// Background music: its local tracks travel.
class VTOMusicPlaylistNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;

	int readConfig(const QJsonObject &config) override;
	bool exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context) override;
};

// A GIF sticker: its file, below the user's sticker folder.
class VTOVeltoGiphyNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;

	int readConfig(const QJsonObject &config) override;
	bool exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context) override;
};

// A reaction sticker: its folder and four clips.
class VTOVeltoStickerNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;

	int readConfig(const QJsonObject &config) override;
	bool exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context) override;
};

// A nested scene, named by its export id.
class VTOSceneSourceNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;

	int readConfig(const QJsonObject &config) override;
};

// A text source, with its font as chosen.
class VTOTextNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;

	void writeOutput(QJsonObject &out) override;
	bool exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context) override;
};

// A VLC playlist: local entries travel, network ones keep their address.
class VTOVlcVideoNode : public VTOBaseNode {
	Q_OBJECT

public:
	using VTOBaseNode::VTOBaseNode;

	int readConfig(const QJsonObject &config) override;
	bool exportConfig(obs_data_t *settings, obs_data_t *privateSettings, QJsonObject &out, void *context) override;
};

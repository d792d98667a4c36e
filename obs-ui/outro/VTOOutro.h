#pragma once
// The end-of-live outro: for a few seconds after the user stops a live, a
// black canvas with the service's outro picture and text is put on an output
// channel above the program while all audio is muted; then it takes itself
// off and tells its caller, who stops the stream for real. UI thread.

#include <QJsonObject>
#include <QPointer>
#include <QString>

#include <obs.hpp>

#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

enum class OutroState : int32_t { Started = 0, Stopped = 1 };

class VTOOutro : public std::enable_shared_from_this<VTOOutro> {
public:
	using Callback = std::function<void(OutroState)>;
	static constexpr int k_default_duration_ms = 3000;

	// Nothing is shown until start().
	static std::shared_ptr<VTOOutro> create(const QJsonObject &info, int outputChannel, Callback callback);

	virtual ~VTOOutro() = default;
	virtual bool isStarted() const = 0;
	// Does nothing when started already.
	virtual void start() = 0;
	// Takes the outro off and reports OutroState::Stopped.
	virtual void stop() = 0;

	int getOutputChannel() const { return outputChannel; }
	int getDurationMs() const { return durationMs; }

protected:
	VTOOutro(const QJsonObject &info, int outputChannel, Callback callback);
	void report(OutroState state);

	int outputChannel;
	QJsonObject info;
	Callback callback;
	int durationMs = 0;
};

class VTOOutroReruzed : public VTOOutro {
public:
	struct OutroSourceSet {
		OBSSourceAutoRelease image;
		OBSSourceAutoRelease text;
		OBSSourceAutoRelease background;
		OBSSceneItem imageItem;
		OBSSceneItem textItem;
		OBSSceneItem backgroundItem;
		bool vertical = false;
	};

	VTOOutroReruzed(const QJsonObject &info, int outputChannel, Callback callback);
	~VTOOutroReruzed() override;

	bool isStarted() const override { return started; }
	void start() override;
	void stop() override;

	obs_scene_t *scene() const { return outroScene; }
	const OutroSourceSet &sourceSet(bool vertical) const { return vertical ? verticalSet : horizontalSet; }
	bool hasDualOutput() const { return dualOutput; }
	// The text image of a set: under the resource library's policy folder.
	static QString textImagePath(bool vertical);

private:
	void createSources(OutroSourceSet &set);
	void layoutSources(OutroSourceSet &set);
	OBSDataAutoRelease imageSettings() const;
	QString renderTextImage(const OutroSourceSet &set) const;
	void canvasSize(const OutroSourceSet &set, uint32_t &width, uint32_t &height) const;
	void cleanup();
	void releaseSet(OutroSourceSet &set);

	OBSSceneAutoRelease outroScene;
	OutroSourceSet horizontalSet;
	OutroSourceSet verticalSet;
	bool started = false;
	bool dualOutput = false;
	bool muted = false;
	QPointer<QTimer> timer;
};

#pragma once
// Where the YouTube dock finds the user's YouTube channel and hears of the
// videos made for a live. The studio layer sets it at start; without it the
// dock has no channel.

#include <QVariantMap>

#include <functional>

class QObject;

class YouTubeChannelSource {
public:
	virtual ~YouTubeChannelSource() = default;

	// The first service channel whose name holds YouTube, in the channels'
	// display order; empty when there is none.
	virtual QVariantMap channelRecord() const = 0;
	// receive gets each video id made or picked for a live, queued onto
	// context's thread while context lives.
	virtual void followVideoIds(QObject *context, std::function<void(bool, const QString &)> receive) = 0;

	static void set(YouTubeChannelSource *source);
	static YouTubeChannelSource *get();
};

#pragma once
// Labels of source names: the text is painted cut to the label's width; the
// OBS variant follows its source's rename, removal and destruction.

#include <obs.hpp>

#include <QLabel>
#include <QString>

#include <memory>

class SourceLabel : public QLabel {
	Q_OBJECT

public:
	explicit SourceLabel(const QString &text = QString(), QWidget *parent = nullptr, Qt::WindowFlags flags = {});

	void SetText(const QString &text);
	// Null is the empty text.
	void SetText(const char *text);
	QString Text() const { return fullText; }
	// What is painted: the text, or the text elided to the room left of it.
	QString DisplayText() const;

	// Room left of the painted text, in pixels.
	void SetTextMargin(int margin);
	int TextMargin() const { return textMargin; }

protected:
	void paintEvent(QPaintEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;

private:
	QString fullText;
	int textMargin = 5;
};

// libobs raises the source's signals on its own threads: a rename reaches
// the label on the label's thread; Removed and Destroyed are emitted on the
// raising thread, and never once the label's destruction has begun.
class OBSSourceLabel : public SourceLabel {
	Q_OBJECT

public:
	explicit OBSSourceLabel(obs_source_t *source, QWidget *parent = nullptr);
	~OBSSourceLabel() override;

	// Stops following the source without a signal of its own.
	void DisconnectSourceSignals();

signals:
	void Renamed(const char *name);
	void Removed();
	void Destroyed();

private:
	struct Relay;
	std::shared_ptr<Relay> relay;
};

// Shows "name" + "suffix" as text and tool tip when both are given.
void set_source_name_tooltip(SourceLabel *label, const QString &name, const QString &suffix);

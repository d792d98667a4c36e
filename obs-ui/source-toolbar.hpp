#pragma once
// The base of the small per-source toolbars of the context bar. A toolbar
// never keeps its source alive, and each edit made through it becomes one
// undo entry holding the settings before and after as JSON. UI thread only.

#include <obs.hpp>

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class OBSBasic;

class SourceToolbar : public QWidget {
	Q_OBJECT

public:
	SourceToolbar(QWidget *parent, OBSSource source);
	~SourceToolbar() override;

	// A new reference, null once the source is gone.
	OBSSource GetSource() const;
	// As they were when the toolbar was built.
	obs_properties_t *Properties() const { return props.get(); }
	// The "before" snapshot of an edit in progress; empty between edits.
	obs_data_t *PendingSnapshot() const { return oldData.Get(); }

public slots:
	virtual void Update() {}

protected:
	// The window above the toolbar, else the application's.
	OBSBasic *MainWindow() const;
	void SnapshotSettings(obs_source_t *source);
	void SetUndoProperties(obs_source_t *source, bool repeatable = false);

private:
	struct PropertiesDeleter {
		void operator()(obs_properties_t *p) const { obs_properties_destroy(p); }
	};

	// Declared so that destruction releases the snapshot, then the
	// properties, then the weak reference.
	OBSWeakSource weakSource;
	std::unique_ptr<obs_properties_t, PropertiesDeleter> props;
	OBSDataAutoRelease oldData;
};

// Which toolbar a source gets, by its unversioned id. The kinds register
// themselves here; an id without an entry gets no toolbar. The factory builds
// the toolbar with the host as parent and runs whatever preparation it needs.
using SourceToolbarFactory = std::function<QWidget *(QWidget *host, OBSSource source)>;
void register_source_toolbar(const std::string &unversionedId, SourceToolbarFactory factory);
void unregister_source_toolbar(const std::string &unversionedId);
bool has_source_toolbar(const std::string &unversionedId);
// Null when the id has no toolbar.
QWidget *create_source_toolbar(QWidget *host, obs_source_t *source);

#pragma once
// The local back end in the test's process serving the studio's own content
// as the build made it, and the service settings that point the studio at
// it.
//
// The resource library outlives a case and keeps what it knew of an item of
// the same id and version, its files in an earlier case's folder included:
// each case serves a copy whose items carry versions of their own, so that
// the case's studio fetches everything afresh into its own folder.

#include "velto-backend/backend.h"

#include <QString>

#include <functional>
#include <memory>

namespace vto::test {

class ServedContent {
public:
	// change, when given, may alter the copy (its root folder) before it is
	// served.
	explicit ServedContent(const std::function<void(const QString &root)> &change = {});
	~ServedContent();

	// False when the copy or the back end could not be made.
	bool ok() const { return ok_; }
	QString root() const { return root_; }
	QString baseUrl() const;
	// "127.0.0.1:<port>", as messages name the server.
	QString server() const;
	// The file served at <base>/content/<relative>.
	QString file(const QString &relative) const { return root_ + "/files/" + relative; }

private:
	std::unique_ptr<vto::backend::Backend> backend_;
	QString root_;
	bool ok_ = false;
};

// The content folder the build made.
QString builtContent();

} // namespace vto::test

#include "importers.hpp"

namespace {

std::vector<std::unique_ptr<Importer>> &registry()
{
	static std::vector<std::unique_ptr<Importer>> importers;
	return importers;
}

} // namespace

void register_importers()
{
	registry().clear();
	// TODO(importers): register StudioImporter, ClassicImporter, SLImporter and XSplitImporter, in that order
}

const std::vector<std::unique_ptr<Importer>> &registered_importers()
{
	return registry();
}

// The Design View pane's calls on the document's Observer
// (design/design_pane_observer.h), answered by the Observer of the Design
// View (O_DesignObserver). A render context that is no design Observer keeps
// the pane's plain defaults.
#pragma once

void InstallDesignViewObserver();

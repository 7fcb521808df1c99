#pragma once

namespace veq::gio {

// Whether the machine has a GPU's render node (/dev/dri/renderD*). Without one, GL is only ever
// drawn in software. Looked up once.
bool has_gpu_render_node();

}  // namespace veq::gio

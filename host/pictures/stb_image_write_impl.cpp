// The one unit that holds stb's PNG writer; built without the project's
// warning set, since the code is not ours.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

// Stand-ins for the Hamlib functions rotator/worker.cpp calls.
#include "platform/lazy/lazylib.h"

#include <hamlib/rotator.h>

#define HAMLIB(ret, name, params, args) BDYUQ_LAZY_FUNCTION(BDYUQ_HAMLIB_SONAME, ret, name, params, args)

extern "C" {
HAMLIB(void, rig_set_debug, (enum rig_debug_level_e level), (level))
HAMLIB(int, rot_load_all_backends, (void), ())
HAMLIB(int, rot_list_foreach, (int (*cfunc)(const struct rot_caps*, rig_ptr_t), rig_ptr_t data), (cfunc, data))
HAMLIB(ROT*, rot_init, (rot_model_t model), (model))
HAMLIB(token_t, rot_token_lookup, (ROT * rot, const char* name), (rot, name))
HAMLIB(int, rot_set_conf, (ROT * rot, token_t token, const char* val), (rot, token, val))
HAMLIB(int, rot_open, (ROT * rot), (rot))
HAMLIB(int, rot_close, (ROT * rot), (rot))
HAMLIB(int, rot_cleanup, (ROT * rot), (rot))
HAMLIB(int, rot_set_position, (ROT * rot, azimuth_t azimuth, elevation_t elevation), (rot, azimuth, elevation))
HAMLIB(int, rot_get_position, (ROT * rot, azimuth_t* azimuth, elevation_t* elevation), (rot, azimuth, elevation))
HAMLIB(int, rot_stop, (ROT * rot), (rot))
HAMLIB(int, rot_park, (ROT * rot), (rot))
}

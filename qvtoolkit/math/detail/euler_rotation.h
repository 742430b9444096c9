#ifndef QVTOOLKIT_MATH_DETAIL_EULER_ROTATION_H
#define QVTOOLKIT_MATH_DETAIL_EULER_ROTATION_H

// Writes Ry(-heading)·Rx(pitch)·Rz(-bank) into all sixteen elements, without an identity
// to start from and without multiplying the mostly empty factors. The elements are those
// of the product of the three rotation matrices, bit for bit: the same sines and cosines,
// the same non-zero terms added in the same order, and a zero element is always +0.
void qv_writeEulerRotation(double (&m)[4][4], double heading, double pitch, double bank);

#endif

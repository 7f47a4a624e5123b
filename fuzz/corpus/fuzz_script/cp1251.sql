/*
000042_20261201000000
*/
update Post set PosName = 'ÂÐÀ×';

/*
000042_20261201000000
*/
insert into Operator(WstGID, UserGID, UserName, UserLevel) values(42, 1, 'ADMIN', 1);
insert into Workstation(WstGID, HspGID) values(42, 3); update Post set PosName = 'А'
/

;;
